/*
 * Fills three constant tables once, while the program's static objects are initialised: packed
 * colours, trigger mode texts and output mode texts. Each table has its own builder that returns a
 * whole array by value, and the definitions at the end copy the results into the constants that
 * the header declares. The builders share no state and can run in any order. Since the tables are
 * filled at run time, a static object in another source file must not read them in its own
 * initialiser.
 */
#include "ecu/tables.h"

#include <QStringList>

#include "platform/vb_color.h"

namespace {

// Packs each red, green, blue triple into one number with red in the lowest byte: {255, 0, 0}
// becomes 0x0000FF and {170, 170, 85} becomes 0x55AAAA.
std::array<uint32_t, 18> Build_Colours()
{
    // The row order is the colour's index. A row removed without lowering the 18 would be filled
    // with zeros and give black.
    static const int rgb[18][3] = {
        {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {150, 0, 0},     {0, 150, 0},     {0, 0, 150},
        {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {150, 150, 0},   {150, 0, 150},   {0, 150, 150},
        {170, 170, 85},  {170, 85, 170},  {85, 170, 170},  {170, 170, 0},   {170, 0, 170},   {0, 170, 170},
    };
    std::array<uint32_t, 18> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = Vb_Rgb(rgb[i][0], rgb[i][1], rgb[i][2]);
    return colours;
}

// Puts a break between entries but none after the last, so an empty entry shows as a blank line.
QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

std::array<Mode_Description, 8> Build_Trigger_Modes()
{
    // The row number is the mode number, so rows can't be reordered.
    static const char* const trigger_labels[8][2] = {
        {"   Mode 0 ", "NORMAL - LAMDA DISPLAY"}, {"   Mode 1", "CUSTOM /GEAR CONTROL"},
        {"   Mode 2", "12 + TDC /VVT CONTROL"},   {"   Mode 3", "24 + TDC /TEST"},
        {"   Mode 4", "60 - 2/TEST"},             {"   Mode 5", "12 - 1/60-2 LRPM"},
        {"   Mode 6", "36 - 1/TEST"},             {"   Mode 7", "24 - 1/ TEST"},
    };
    std::array<Mode_Description, 8> modes;
    for (int i = 0; i < 8; ++i) {
        // For i = 2 the name is "Mode 2", and the description is the two labels of row 2 on
        // separate lines.
        modes[static_cast<size_t>(i)].Name = QStringLiteral("Mode %1").arg(i);
        modes[static_cast<size_t>(i)].Description =
            Lines({QString::fromLatin1(trigger_labels[i][0]), QString::fromLatin1(trigger_labels[i][1])});
    }
    return modes;
}

std::array<Mode_Description, 9> Build_Output_Modes()
{
    const QString empty;
    const QString coil1 = QStringLiteral("  - (CL1) -> Coil1"), coil2 = QStringLiteral("  - (CL2) -> Coil2"),
                  coil3 = QStringLiteral("  - (CL3) -> Coil3"), bank1 = QStringLiteral("  - (IJ1) -> Injector Bank 1"),
                  sequential = QStringLiteral("  - Phased Sequential Injection"),
                  batched = QStringLiteral("  - Batched Injection"), single_coil = QStringLiteral("  - Single Coil"),
                  paired = QStringLiteral("  - Paired Coils"), waste = QStringLiteral("  - Waste Spark Ignition");
    // The position is not the mode number, because modes 1, 2 and 3 have two variants each: "Mode
    // 2-0" is entry 3 and "Mode 4" is entry 7. Both variants open with the same heading line, and
    // the name carries the suffix.
    return {{
        {QStringLiteral("Mode 0"),
         Lines({QStringLiteral("   Mode 0 "), empty, batched, single_coil, empty, coil1, bank1,
                QStringLiteral("  - (IJ2) -> Micro Fuel(5th Inj)"), QStringLiteral("  - (IJ3) -> Injector Bank 2")})},
        {QStringLiteral("Mode 1-0"),
         Lines({QStringLiteral("   Mode 1 "), empty, sequential, single_coil, empty, coil1, bank1,
                QStringLiteral("  - (IJ2) -> Injector Bank 2"), QStringLiteral("  - (GPO2)-> Injector Bank 3")})},
        {QStringLiteral("Mode 1-1"),
         Lines({QStringLiteral("   Mode 1 "), empty, sequential, single_coil, empty, coil1, bank1,
                QStringLiteral("  - (IJ2) -> Injector Bank 2"), QStringLiteral("  - (IJ3) -> Injector Bank 3")})},
        {QStringLiteral("Mode 2-0"),
         Lines({QStringLiteral("   Mode 2 "), empty, sequential, paired, empty, coil1, coil2, bank1,
                QStringLiteral("  - (IJ2) -> Injector Bank 2")})},
        {QStringLiteral("Mode 2-1"),
         Lines({QStringLiteral("   Mode 2 "), empty, sequential, paired, empty, coil1, coil2, coil3, bank1})},
        {QStringLiteral("Mode 3-0"),
         Lines({QStringLiteral("   Mode 3 "), empty, batched, waste, paired, empty, coil1, coil2, bank1,
                QStringLiteral("  - (FAN/GPO1) -> Injector Bank 2")})},
        {QStringLiteral("Mode 3-1"),
         Lines({QStringLiteral("   Mode 3 "), empty, sequential, waste, paired, empty, coil1, coil2, coil3, bank1})},
        {QStringLiteral("Mode 4"),
         Lines({QStringLiteral("   Mode 4 "), empty, QStringLiteral("  - Rotary"), empty, coil1, coil2, coil3, bank1})},
        {QStringLiteral("Mode 5"),
         Lines({QStringLiteral("   Mode 5 "), empty, coil1, bank1, QStringLiteral("  - (FAN/GPO1) -> Injector Bank 2"),
                QStringLiteral("  - (GPO2) -> Injector Bank 3")})},
    }};
}

} // namespace

// A const at namespace scope would be private to this source file; the extern declarations in the
// header make these three visible elsewhere.
const std::array<uint32_t, 18> Colour_Table = Build_Colours();
const std::array<Mode_Description, 8> Trigger_Mode_Texts = Build_Trigger_Modes();
const std::array<Mode_Description, 9> Output_Mode_Texts = Build_Output_Modes();
