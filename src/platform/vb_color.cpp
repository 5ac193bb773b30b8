/*
 * Converts between packed colour numbers and QColor, and between twips and pixels. Vb_Color is the
 * way in: it either unpacks three components or, for a system colour, looks the index up in the
 * application's palette. To_Vb_Color is the way back and always yields plain components. The
 * palette is fetched anew on each lookup, so a changed desktop theme shows at the next call, but
 * colours already handed out stay as they were.
 */
#include "platform/vb_color.h"

#include <algorithm>
#include <QGuiApplication>
#include <QPalette>

#include "platform/numeric.h"

namespace {

QPalette System_Palette() { return QGuiApplication::palette(); }

QColor System_Color(uint32_t index)
{
    const QPalette palette = System_Palette();
    switch (index) {
    case 0x01: return palette.color(QPalette::Dark);            // desktop
    case 0x04: return palette.color(QPalette::Window);          // menu bar
    case 0x05: return System_Window_Color();
    case 0x06: return palette.color(QPalette::Shadow);          // window frame
    case 0x07: return palette.color(QPalette::WindowText);      // menu text
    case 0x08: return palette.color(QPalette::Text);            // window text
    case 0x0C: return palette.color(QPalette::Dark);            // application workspace
    case 0x0D: return System_Highlight_Color();
    case 0x0E: return System_Highlight_Text_Color();
    case 0x0F: return System_Button_Face_Color();
    case 0x10: return palette.color(QPalette::Mid);             // button shadow
    case 0x11: return palette.color(QPalette::PlaceholderText); // grey text
    case 0x12: return palette.color(QPalette::ButtonText);
    case 0x14: return System_Light_Color();
    case 0x15: return palette.color(QPalette::Shadow);          // 3-D dark shadow
    case 0x16: return palette.color(QPalette::Midlight);        // 3-D light
    case 0x17: return palette.color(QPalette::ToolTipText);
    case 0x18: return palette.color(QPalette::ToolTipBase);
    // An index without an entry of its own, such as 0x02, gets the dialog background instead of an
    // invalid colour.
    default: return palette.color(QPalette::Window);
    }
}

} // namespace

QColor Vb_Color(uint32_t bbggrr)
{
    // The whole high byte must be 0x80, and only the low byte picks the colour: 0x8000000F looks
    // up 0x0F, the button face.
    if ((bbggrr & 0xFF000000u) == 0x80000000u)
        return System_Color(bbggrr & 0xFFu);
    // 0x0080FF unpacks to red 255, green 128, blue 0. Any other high byte is masked away.
    return QColor(static_cast<int>(bbggrr & 0xFFu), static_cast<int>((bbggrr >> 8) & 0xFFu),
                  static_cast<int>((bbggrr >> 16) & 0xFFu));
}

uint32_t Vb_Rgb(int r, int g, int b)
{
    // Without the limit, 300 would spill into the next component's byte, and a negative value
    // would set all the bits above it.
    const auto component = [](int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
    return component(r) | (component(g) << 8) | (component(b) << 16);
}

QColor Mixed_Color(const QColor& from, const QColor& to, double t)
{
    // From 100 to 200 at t = 0.25 gives 125. t is not limited here, so keeping it within 0..1 is
    // up to the caller.
    const auto mix = [t](int a, int b) { return Round_To<int>(a + (b - a) * t); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

uint32_t To_Vb_Color(const QColor& colour)
{
    // Colours held in another model, such as HSV, are converted first. Alpha is dropped, and a
    // system colour comes back as its present components, not its index.
    const QColor rgb = colour.toRgb();
    return Vb_Rgb(rgb.red(), rgb.green(), rgb.blue());
}

// The window colour of the program is the background of text fields (white
// on a usual desktop), which Qt calls Base; Qt's Window is the dialog grey.
QColor System_Window_Color() { return System_Palette().color(QPalette::Base); }
QColor System_Highlight_Color() { return System_Palette().color(QPalette::Highlight); }
QColor System_Highlight_Text_Color() { return System_Palette().color(QPalette::HighlightedText); }
QColor System_Button_Face_Color() { return System_Palette().color(QPalette::Button); }
QColor System_Light_Color() { return System_Palette().color(QPalette::Light); }

// Fractions are kept, so 100 twips give about 6.67 pixels; rounding is left to the caller.
double Twips_To_Pixels(double twips) { return twips / Twips_Per_Pixel; }
double Pixels_To_Twips(double pixels) { return pixels * Twips_Per_Pixel; }
