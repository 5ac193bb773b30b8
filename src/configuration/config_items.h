#pragma once
// The configuration screen's items as tables: each row binds one editor to
// one configuration byte with its range, options, shown value, side effects
// and neighbours in the focus ring. A tab is a list of rows; the screen
// builds the editors from them and runs their rules, so a new item is a new
// row, not new code.
#include <functional>
#include <initializer_list>
#include <optional>
#include <QString>
#include <vector>

enum class Editor_Kind { Numeric, List, Lambda };

struct Config_Option {
    int Raw = 0;
    QString Text;
};

// A list's options from (raw value, UTF-8 text) pairs, in the order given.
std::vector<Config_Option> Options(std::initializer_list<std::pair<int, const char*>> lines);

// What the rules of an item may ask of the screen while they run.
class Config_Host {
public:
    virtual ~Config_Host() = default;
    // The raw value of another editor (0 when the screen has no such editor).
    virtual int Raw(const QString& editor) const = 0;
    // The chip code, switch inputs and model the screen reads its items with.
    virtual int Chip_Code() const = 0;
    virtual int Switch_Inputs() const = 0;
    virtual QString Model_Name() const = 0;
    // The screen's own half-range flag (it never touches the shared one).
    virtual bool Half_Range() const = 0;
    virtual void Set_Half_Range(bool half) = 0;
    // Rewrites a caption or help text of the tabs, by its label's name.
    virtual void Set_Label_Text(const QString& label, const QString& text) = 0;
    // Runs an editor's value change again, so it shows its value anew.
    virtual void Reset_Editor(const QString& editor) = 0;
    // Shows or hides an editor, or a label of the tabs, by name.
    virtual void Show_Editor(const QString& editor, bool shown) = 0;
    virtual void Show_Label(const QString& label, bool shown) = 0;
    // Lets the user change an editor, or not.
    virtual void Enable_Editor(const QString& editor, bool enabled) = 0;
    // Gives a numeric editor another unit text, shown from its next value on.
    // A host that shows no units may leave it.
    virtual void Set_Units(const QString& /*editor*/, const QString& /*units*/) {}
    // Puts another raw value into an editor, as its own change rule may; it
    // is written as it stands. A host without editors may leave it.
    virtual void Set_Raw(const QString& /*editor*/, int /*raw*/) {}
    // Runs an item's setup again: its range and options anew, its byte read
    // again from the frame. A host without editors may leave it.
    virtual void Setup_Editor(const QString& /*editor*/) {}
};

// An item's range, options and alternate as its setup decides them.
struct Item_Setup {
    int Min = 0;
    int Max = 255;
    std::vector<Config_Option> Options;
    // A raw value the numeric editor holds apart, with its text.
    std::optional<Config_Option> Alternate;
};

struct Config_Item {
    QString Editor{};
    int Byte = 0;
    Editor_Kind Kind = Editor_Kind::Numeric;
    QString Caption_Label{}; // the label left of the editor, by name
    QString Caption{};
    // A second caption behind the first, read where a rule hides the first.
    QString Back_Caption_Label{};
    QString Back_Caption{};
    int Min = 0;
    int Max = 255;
    QString Units{};                        // numeric: after the shown value
    std::vector<Config_Option> Specials{};  // numeric: texts shown instead of these raw values
    std::vector<Config_Option> Options{};   // list: in the order shown
    bool Inverted = false;                  // numeric: the value keys step the other way
    // At setup, before the byte is read: a range, options or alternate that
    // depend on the chip or on other items.
    std::function<void(Item_Setup&, Config_Host&)> Prepare{};
    // Numeric: the value shown for a raw value; nothing keeps the last one
    // shown. Without it the raw value is shown.
    std::function<std::optional<double>(int raw, Config_Host&)> Shown{};
    // After every change of value: shared values, captions, other items.
    std::function<void(int raw, Config_Host&)> Changed{};
    // At the end of every setup, once the byte is read and its change run.
    std::function<void(Config_Host&)> After_Setup{};
    // The focus ring: the arrows left and up go to Previous, right and down to Next.
    QString Previous{};
    QString Next{};
    // Where the focus goes instead while Previous or Next is hidden or disabled.
    QString Previous_Else{};
    QString Next_Else{};
    // Where it stands: column 0 or 1 of the tab, at a row of that column
    // (top first), under the section header.
    int Column = 0;
    int Row = 0;
    QString Section{};
    QString Section_Label{}; // when a rule rewrites the header
    QString Help{}; // a help text under the editor, by label name in Help_Label
    QString Help_Label{};
};

enum class Config_Chip { Fuel, Trig, Aux };

struct Config_Tab {
    QString Caption;
    Config_Chip Chip = Config_Chip::Fuel;
    QString First_Editor; // focused after the switch to the tab
    int Pause_After_C_Ms = 0;
    std::vector<Config_Item> Items;
};

// The eight tabs in the order shown.
const std::vector<Config_Tab>& Config_Tabs();

// The fuel-chip items in the order the screen reads them at load; the engine
// group is read again at the end, once the range items are known.
const std::vector<QString>& Engine_Setup_Order();
const std::vector<QString>& Main_Setup_Order();

// The items whose shown value is computed again after a quick write on the
// fuel chip, in order.
const std::vector<QString>& Quick_Write_Resets();
