#pragma once
// What the tuning screen's text view of a configuration page shows for each
// item: pure functions of the page's bytes and the few shared values the
// texts depend on. A byte never indexes a table unchecked: a value without a
// text of its own shows "Invalid " and the value, or the value itself.
#include <cstdint>
#include <optional>
#include <span>
#include <QString>

// The 64 cells of the configuration page as the frame shows them.
using Config_Page_Bytes = std::span<const uint8_t, 64>;

constexpr int Trig_View_Items = 32;
constexpr int Fuel_View_Items = 48;
constexpr int Aux_View_Items = 32;

// ---- trig chip: bytes 0-24 and the alarm values in 25-31

QString Trig_View_Caption(int item);
QString Trig_View_Text(int item, Config_Page_Bytes bytes);

// ---- fuel chip: bytes 0-47

struct Fuel_View_Context {
    int Chip_Code = 30;
    uint8_t Inj_Multiplier = 0;
    int Cylinders = 0;
    // The range flags as they stand when the pass starts: the pass itself
    // takes them from byte 42 after its RPM items.
    bool Double_Range = false;
    bool Half_Range = false;
};

// The captions as the form has them; item 30's changes with item 12.
QString Fuel_View_Caption(int item);
// Item 30's caption on the fuel chip proper, by byte 12; other chips keep theirs.
std::optional<QString> Fuel_View_Caption_30(int chip_code, uint8_t byte_12);
QString Fuel_View_Text(int item, Config_Page_Bytes bytes, const Fuel_View_Context& context);

struct Rpm_Range_Flags {
    bool Double_Range = false;
    bool Half_Range = false;
};
Rpm_Range_Flags Fuel_View_Range_Flags(Config_Page_Bytes bytes);

// ---- aux chip: bytes 0-31; byte 1, the mode, renames and rescales several

// The captions as the form has them before the first pass.
QString Aux_View_Initial_Caption(int item);
// The caption of an item under the mode in byte 1.
QString Aux_View_Caption(int item, uint8_t mode);
QString Aux_View_Text(int item, Config_Page_Bytes bytes, int cylinders);

struct Aux_Mode_Flags {
    bool Vvti_Mode = false;
    bool Fbw_Mode = false;
};
Aux_Mode_Flags Aux_View_Mode_Flags(Config_Page_Bytes bytes);
