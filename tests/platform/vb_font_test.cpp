#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include "platform/picture_box.h"
#include "platform/vb_font.h"

namespace {

// The faces really drawn, as font matching resolves them on a machine that has
// only the installed fonts (the test environment is such a machine).
TEST(Vb_Font_Test, EveryProgramFontIsDrawnWithItsNamedInstalledFace)
{
    struct Case {
        const char* Program_Name;
        const char* Face;
        bool Fixed_Pitch;
    };
    const Case cases[] = {
        {"MS Sans Serif", "Liberation Sans", false},
        {"ms sans serif", "Liberation Sans", false},
        {"Arial", "Liberation Sans", false},
        {"Fixedsys", "Liberation Mono", true},
    };
    for (const Case& c : cases) {
        for (const bool bold : {false, true}) {
            const QFont font = Vb_Font(QString::fromUtf8(c.Program_Name), 8.25, bold);
            const QFontInfo drawn(font);
            EXPECT_EQ(drawn.family(), QString::fromUtf8(c.Face)) << c.Program_Name;
            EXPECT_EQ(drawn.bold(), bold) << c.Program_Name;
            EXPECT_EQ(drawn.fixedPitch(), c.Fixed_Pitch) << c.Program_Name;
            EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
        }
    }
    EXPECT_DOUBLE_EQ(Vb_Font("Arial", 0.0).pointSizeF(), 8.25); // a size of nothing takes the default
}

TEST(Vb_Font_Test, ControlsWithoutAFontOfTheirOwnAndFontsBuiltByNameDrawTheProgramFaces)
{
    QLabel label;
    EXPECT_EQ(QFontInfo(label.font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 8.25);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Fixedsys"))).family(), QStringLiteral("Liberation Mono"));
}

// The widths the screens were laid out for: Arial's, at 96 dots per inch.
TEST(Vb_Font_Test, TextIsMeasuredWithArialWidths)
{
    const QFontMetrics metrics = Metrics_At_96_Dpi(Vb_Font("MS Sans Serif", 8.25, true));
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("Digital Inputs")), 86);
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("Gear Selected")), 86);
}

} // namespace
