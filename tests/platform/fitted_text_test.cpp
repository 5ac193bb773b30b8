/*
 * Checks two ways of making text suit a limited room: leaving folders out of a path, and giving a
 * label a smaller font. The room is computed from Qt's metrics for the same font, not written as
 * fixed pixels, so the limits follow whatever font the machine supplies. Each limit is tried at
 * the point where the result has to change.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QLabel>

#include "platform/fitted_text.h"
#include "platform/vb_font.h"

namespace {

TEST(Shortened_Path, FoldersLeaveFromTheMiddleAndTheFileNameStaysWhole)
{
    // The widths below are measured with the same metrics that Shortened_Path receives, so each
    // expected text fits exactly and a fit without any slack must be accepted.
    const QFontMetricsF metrics(Vb_Font(QStringLiteral("Arial"), 8.25));
    const QString path = QStringLiteral("/home/tuner/maps/red car/2025/dyno day/run1.kvf");
    const auto width_of = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
    const struct {
        double Width;
        const char* Shown;
    } cases[] = {
        {metrics.horizontalAdvance(path), "/home/tuner/maps/red car/2025/dyno day/run1.kvf"},
        {width_of("/home/tuner/\u2026/2025/dyno day/run1.kvf"), "/home/tuner/\u2026/2025/dyno day/run1.kvf"},
        {width_of("/home/\u2026/dyno day/run1.kvf"), "/home/\u2026/dyno day/run1.kvf"},
        {width_of("/\u2026/run1.kvf"), "/\u2026/run1.kvf"},
        {5, "\u2026/run1.kvf"}, // no room at all: still the whole name, for the label to draw smaller
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shortened_Path(path, metrics, c.Width).toStdString(), c.Shown);
    // Nothing to leave out: a bare name stays as it is.
    EXPECT_EQ(Shortened_Path(QStringLiteral("run1.kvf"), metrics, 5), QStringLiteral("run1.kvf"));
}

// A read-out is measured from its characters, not shaped: it must fit, or
// not, exactly where Qt's measure of the shaped text says, across and down.
TEST(Fitted_Text, AReadOutFitsExactlyWhereItsShapedTextFits)
{
    const char* texts[] = {"0", "-12.5", "14.7%", "18500", "1 234", "+3,5", "7-7"};
    for (const char* family : {"Arial", "MS Sans Serif", "Fixedsys"}) {
        for (const char* utf8 : texts) {
            const QString text = QString::fromUtf8(utf8);
            const QFont font = Vb_Font(QString::fromLatin1(family), 12, true);
            const QFontMetricsF metrics(font);
            const double advance = metrics.horizontalAdvance(text);
            const double ink = metrics.tightBoundingRect(text).height();
            // Rounding up gives the smallest whole size that holds the text. An advance of 30.4
            // gives 31, which fits, while 30 does not.
            const int wide = static_cast<int>(std::ceil(advance));
            const int tall = static_cast<int>(std::ceil(ink));
            // Each pair tests one direction and leaves ample room in the other, so a failure
            // points to either width or height.
            const struct {
                int Width;
                int Height;
                bool Fits;
            } rooms[] = {
                {wide, 200, true},
                {wide - 1, 200, false},
                {400, tall, true},
                {400, tall - 1, false},
            };
            for (const auto& room : rooms) {
                QLabel label;
                label.setFont(font);
                label.resize(room.Width, room.Height);
                Set_Fitted_Font_Size(&label, 12);
                Set_Fitted_Text(&label, text);
                // A size still at 12 means the text fitted as it was; a smaller one means it had
                // to shrink.
                const bool kept = label.font().pointSizeF() == 12;
                EXPECT_EQ(kept, room.Fits) << family << " \"" << utf8 << "\" in " << room.Width << " x " << room.Height;
            }
        }
    }
}

} // namespace
