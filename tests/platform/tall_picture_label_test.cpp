#include <memory>
#include <gtest/gtest.h>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "platform/tall_picture_label.h"

namespace {

// A picture whose every row differs, so a band drawn a row off shows.
QPixmap Rows_Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((y * 7) % 256, (x * 40 + y) % 256, (y * 3) % 256, 128 + (y % 128)));
    }
    return QPixmap::fromImage(image);
}

struct Case {
    const char* Name;
    QSize Picture;
    bool Scaled;
    Qt::Alignment Align;
};

// The label on a parent of its own, drawn through the parent as the window
// draws it, over the given region.
QImage Drawn(QLabel* label, const Case& c, const QRegion& region)
{
    QWidget parent;
    parent.resize(40, 260);
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(QColor(250, 240, 230)));
    label->setParent(&parent);
    label->setScaledContents(c.Scaled);
    label->setAlignment(c.Align);
    label->setPixmap(Rows_Picture(c.Picture.width(), c.Picture.height()));
    label->setGeometry(13, 5, 9, 241);
    QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    parent.render(&image, QPoint(), region);
    label->setParent(nullptr);
    return image;
}

TEST(Tall_Picture_Label, LooksExactlyAsAPlainLabel)
{
    const Case cases[] = {
        {"scaled up", QSize(9, 40), true, Qt::AlignLeft | Qt::AlignVCenter},
        {"scaled down", QSize(12, 600), true, Qt::AlignLeft | Qt::AlignVCenter},
        {"taller, centred", QSize(9, 300), false, Qt::AlignCenter},
        {"shorter, at the bottom", QSize(5, 150), false, Qt::AlignRight | Qt::AlignBottom},
    };
    // The whole parent, and a region of two pieces side by side on the same
    // rows as after a move.
    const QRegion regions[] = {QRegion(0, 0, 40, 260), QRegion(10, 0, 8, 260) + QRegion(19, 30, 10, 200)};
    for (const Case& c : cases) {
        for (const QRegion& region : regions) {
            auto plain = std::make_unique<QLabel>();
            auto tall = std::make_unique<Tall_Picture_Label>();
            EXPECT_EQ(Drawn(tall.get(), c, region), Drawn(plain.get(), c, region)) << c.Name;
        }
    }
}

} // namespace
