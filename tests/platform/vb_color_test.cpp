/*
 * Checks colour numbers against QColor in both directions, the system colours against the
 * application's palette, and the conversion between twips and pixels.
 */
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>

#include "platform/vb_color.h"

namespace {

TEST(Vb_Color, Red_Is_In_The_Low_Byte)
{
    EXPECT_EQ(Vb_Color(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(Vb_Color(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(Vb_Color(0xC0FFC0), QColor(192, 255, 192));
    EXPECT_EQ(Vb_Color(0x400000), QColor(0, 0, 64));
    // 192 + 255 * 256 + 192 * 65536 = 12648384.
    EXPECT_EQ(Vb_Rgb(192, 255, 192), 12648384u); // the colour number the program names
    EXPECT_EQ(Vb_Rgb(150, 150, 170), 0xAA9696u);
    EXPECT_EQ(To_Vb_Color(QColor(18, 88, 160)), Vb_Rgb(18, 88, 160));
    EXPECT_EQ(To_Vb_Color(Vb_Color(0x80FFFF)), 0x80FFFFu);
}

TEST(Vb_Color, Components_Are_Limited)
{
    // Each part is clamped to 0 to 255 by itself. Keeping only the low byte would turn 300 into 44
    // and -1 into 255.
    EXPECT_EQ(Vb_Rgb(300, -1, 256), 0xFF00FFu);
    EXPECT_EQ(Vb_Rgb(-1000, 1000, 0), 0x00FF00u);
}

TEST(Vb_Color, System_Colours_Come_From_The_Palette)
{
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(System_Highlight_Color(), palette.color(QPalette::Highlight));
    EXPECT_EQ(System_Highlight_Text_Color(), palette.color(QPalette::HighlightedText));
    EXPECT_EQ(System_Button_Face_Color(), palette.color(QPalette::Button));
    EXPECT_EQ(System_Light_Color(), palette.color(QPalette::Light));
    EXPECT_EQ(System_Window_Color(), palette.color(QPalette::Base));
    // The designer's form of system colours.
    EXPECT_EQ(Vb_Color(0x8000000F), System_Button_Face_Color());
    // With the top bit set, the low byte selects a system colour instead of giving an amount of
    // red.
    EXPECT_EQ(Vb_Color(0x80000005), System_Window_Color());
    EXPECT_EQ(Vb_Color(0x8000000D), System_Highlight_Color());
}

TEST(Twips, Fifteen_To_The_Pixel)
{
    EXPECT_DOUBLE_EQ(Twips_To_Pixels(8000), 8000.0 / 15.0);
    EXPECT_DOUBLE_EQ(Twips_To_Pixels(345), 23.0);
    EXPECT_DOUBLE_EQ(Pixels_To_Twips(600), 9000.0);
    // 13.5 pixels are 202.5 twips; rounding to whole twips would not give 13.5 back.
    EXPECT_DOUBLE_EQ(Twips_To_Pixels(Pixels_To_Twips(13.5)), 13.5);
}

} // namespace
