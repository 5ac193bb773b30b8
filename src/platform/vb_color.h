#pragma once
// Colours as the program packs them (&HBBGGRR: red in the low byte), the
// system colours it names, and its twips (15 to the pixel, always).
#include <cstdint>
#include <QColor>

// A packed colour. A value with the high byte 0x80 names a system colour
// (0x8000000F button face, 0x80000005 window, ...), as the form designer writes them.
QColor Vb_Color(uint32_t bbggrr);
// RGB(r, g, b): each component limited to 0..255.
uint32_t Vb_Rgb(int r, int g, int b);
uint32_t To_Vb_Color(const QColor& colour);
// The colour a fraction t (0..1) of the way from `from` to `to`, each
// component rounded: the steps of a drawn shading.
QColor Mixed_Color(const QColor& from, const QColor& to, double t);

QColor System_Window_Color();         // background of text fields and lists
QColor System_Highlight_Color();
QColor System_Highlight_Text_Color();
QColor System_Button_Face_Color();
QColor System_Light_Color();          // the light edge of 3-D borders

constexpr int Twips_Per_Pixel = 15;
double Twips_To_Pixels(double twips);
double Pixels_To_Twips(double pixels);
