#include <gtest/gtest.h>
#include <QFontMetricsF>

#include "platform/fitted_text.h"
#include "platform/vb_font.h"

namespace {

TEST(Shortened_Path, FoldersLeaveFromTheMiddleAndTheFileNameStaysWhole)
{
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

} // namespace
