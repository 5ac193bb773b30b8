/*
 * Turns a state number, the byte under the cursor and a few setup values into the page positions
 * and texts of the acceleration maps. Is_Accel_State guards the table lookup and the paging step,
 * while Accel_Values_For picks unit, strip and caption for a state and leaves the number
 * formatting to the small text functions. Functions returning an optional answer input out of
 * range with an empty one. Nothing is kept between calls, so they need no order.
 */
#include "map_screens/accel_states.h"

#include <algorithm>
#include <array>

#include "ecu/conversions.h"
#include "platform/numeric.h"

namespace {

// Indexed by state less one, so the row order fixes the state numbers. States 2 and 4 share page
// 54 and states 3 and 5 share page 55, told apart only by the start cell, 16 or 0.
constexpr std::array<Accel_State_Info, Accel_State_Count> States{{
    {63, 16, "Accel_Map", "Accel Map"},
    {54, 16, "Accel_Cold", "Accel Cold"},
    {55, 16, "Launch_Fuel", "Lauch Fuel"},
    {54, 0, "Inj_Trim", "Injector Trim"},
    {55, 0, "Gpo2_Map", "Rotary Trailing Degrees"},
}};

constexpr std::array<const char*, 4> Fixed_Titles{
    "Acceleration Fuel Map", "Cold Acceleration Fuel Map", "Launch Fuel Map", "Injector Trim Map"};

constexpr std::array<const char*, 9> Gpo1_Titles{
    "Trailing Spark Deg", "GPO1 Temp Pwm", "GPO1 Rpm Pwm", "GPO1 Idle Rpm", "GPO1 Vvt Cam1",
    "GPO1 Vvt Cam2",      "GPO1 Vvt Lift", "GPO1 Flap",    "GPO1 Shift L"};

QString Tenths_Of(double x) { return Number_Text(Round_Half_Even(x, 1)); }

} // namespace

bool Is_Accel_State(int state) { return state >= 1 && state <= Accel_State_Count; }

std::optional<Accel_State_Info> Accel_State_Of(int state)
{
    if (!Is_Accel_State(state))
        return std::nullopt;
    return States[static_cast<size_t>(state - 1)];
}

std::optional<int> Accel_State_After_Key(int state, bool page_down)
{
    if (!Is_Accel_State(state))
        return std::nullopt;
    // The step does not wrap: Page Down from 5 gives 6 and Page Up from 1 gives 0, and the check
    // below turns both into nothing.
    const int next = page_down ? state + 1 : state - 1;
    if (!Is_Accel_State(next))
        return std::nullopt;
    return next;
}

std::optional<QString> Gpo1_Title(int gpo1_mode)
{
    if (gpo1_mode < 0 || gpo1_mode >= static_cast<int>(Gpo1_Titles.size()))
        return std::nullopt;
    return QString::fromLatin1(Gpo1_Titles[static_cast<size_t>(gpo1_mode)]);
}

QString Gpo1_Paged_Title() { return QStringLiteral("GPO1 PWM Temp/Rpm Map"); }

std::optional<QString> Accel_Title(int state, bool by_button, int gpo1_mode)
{
    if (state >= 1 && state <= 4)
        return QString::fromLatin1(Fixed_Titles[static_cast<size_t>(state - 1)]);
    // A button press can still yield nothing here, when the mode is outside 0-8; paging yields the
    // fixed title.
    if (state == 5)
        return by_button ? Gpo1_Title(gpo1_mode) : std::optional<QString>(Gpo1_Paged_Title());
    return std::nullopt;
}

std::optional<QString> Injector_Phase_Caption(int cursor_cell)
{
    if (cursor_cell < 0 || cursor_cell > 15)
        return std::nullopt;
    // Integer division pairs the cells: 0 and 1 give 1, 14 and 15 give 8.
    return QStringLiteral("Injector Phase") + QString::number(cursor_cell / 2 + 1);
}

QString Accel_Ms_Text(uint8_t raw)
{
    return Tenths_Of(static_cast<double>(Inj_Ms_From_Byte(raw))) + QStringLiteral(" ms");
}

// Dividing by 2.55 maps 0-255 onto 0-100, so 128 gives 50.196 and shows as 50.2%.
QString Accel_Percent_Text(uint8_t raw) { return Tenths_Of(raw / 2.55) + QStringLiteral("%"); }

QString Accel_Degrees_Text(uint8_t raw) { return Tenths_Of(raw / 2.55) + QStringLiteral(" Deg"); }

QString Accel_Full_Scale_Text(float inj_full_scale_ms)
{
    return Number_Text(Round_Half_Even(static_cast<double>(inj_full_scale_ms)));
}

QString Accel_Rpm_Text(float rpm) { return Number_Text(rpm) + QStringLiteral(" Rpm"); }

Accel_Values Accel_Values_For(int state, int cursor_cell, uint8_t raw, float inj_full_scale_ms,
                              int cold_accel_mode)
{
    // Fields start empty and stay so unless a branch fills them; a state outside 1-5 gets only the
    // caption.
    Accel_Values v;
    const auto in_ms = [&] {
        v.Readout = Accel_Ms_Text(raw);
        v.Axis_Bottom = QStringLiteral("0");
        v.Axis_Top = Accel_Full_Scale_Text(inj_full_scale_ms);
    };
    const auto in_hundredths = [&](QString readout) {
        v.Readout = std::move(readout);
        v.Axis_Bottom = QStringLiteral("0");
        v.Axis_Top = QStringLiteral("100");
    };

    if (state == 4) {
        // Outside cells 0-15 the caption stays empty, yet the read-out below is still written, as
        // a per cent.
        v.Caption = Injector_Phase_Caption(cursor_cell);
        v.Strip = Accel_Strip::Cylinders;
        // Each cylinder has two cells: the even one a per cent, the odd one a time.
        const bool odd_cell = cursor_cell >= 0 && cursor_cell <= 15 && cursor_cell % 2 == 1;
        if (odd_cell)
            in_ms();
        else
            in_hundredths(Accel_Percent_Text(raw));
        return v;
    }

    v.Caption = QStringLiteral("Fuel Correction");
    // State 2 has two scales: mode 0 reads its bytes as times over load, any other mode as per
    // cents over temperature.
    if (state == 1 || state == 3 || (state == 2 && cold_accel_mode == 0)) {
        v.Strip = Accel_Strip::Load;
        in_ms();
    } else if (state == 2) {
        v.Strip = Accel_Strip::Temperatures;
        in_hundredths(Accel_Percent_Text(raw));
    } else if (state == 5) {
        v.Strip = Accel_Strip::Load;
        in_hundredths(Accel_Degrees_Text(raw));
    }
    return v;
}

QStringList Accel_Strip_Labels(Accel_Strip strip)
{
    QStringList labels;
    switch (strip) {
    case Accel_Strip::Load:
        for (int n = 1; n <= Accel_Window_Cells; ++n)
            labels << QString::number(n);
        break;
    case Accel_Strip::Temperatures:
        for (int t = 110; t >= -10; t -= 20)
            labels << QString::number(t);
        break;
    case Accel_Strip::Cylinders:
        for (int n = 1; n <= 8; ++n)
            labels << QStringLiteral("Cyl_") + QString::number(n);
        break;
    }
    return labels;
}

std::optional<int> Accel_Bar_Of_Cell(int cell, int start_cell)
{
    // For a window starting at 16, cell 16 is bar 1 and cell 31 is bar 16; cell 32 would be 17 and
    // gets nothing.
    const int bar = cell - start_cell + 1;
    if (bar < 1 || bar > Accel_Window_Cells)
        return std::nullopt;
    return bar;
}

std::optional<int> Accel_Live_Bar(int load_site)
{
    const int bar = load_site + 1;
    if (bar < 1 || bar > Accel_Window_Cells)
        return std::nullopt;
    return bar;
}

int32_t Calculate_Accel_Load(int32_t primary_input, uint8_t map_raw, uint8_t tps_raw)
{
    // Pressure counts 2.5 times before the mean is taken: 100 and 50 give (250 + 50) / 2 = 150.
    const auto blend = [&] { return Round_To<int32_t>((map_raw * 2.5 + tps_raw) / 2); };
    int32_t load = 0;
    switch (primary_input) {
    case 1:
        load = map_raw;
        break;
    case 2:
    case 5:
        load = tps_raw;
        break;
    case 3:
        load = blend();
        break;
    case 4:
        load = map_raw > 105 ? map_raw : blend();
        break;
    default:
        load = 0;
        break;
    }
    // The blend can leave the byte range: 255 and 255 give about 446, held to 255.
    return std::clamp<int32_t>(load, 0, 255);
}
