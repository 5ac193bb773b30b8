#pragma once
// Drawing a picture a band of rows at a time. Qt's raster engine hands a
// drawing of 96 row pieces or more to its thread pool and waits for it; for
// the pictures a screen redraws on every frame (a bar a few pixels wide, a
// graph's changed strip) that costs the program more than the copy. The
// bands draw exactly the same pixels.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>

// Rows drawn at once: under Qt's threshold even where the area to paint is
// cut into five pieces on every row.
constexpr int Band_Rows = 16;

// Draws the part of `picture` that starts at `from` into `target`, unscaled.
void Draw_In_Bands(QPainter& painter, const QRect& target, const QImage& picture, QPoint from);
void Draw_In_Bands(QPainter& painter, const QRect& target, const QPixmap& picture, QPoint from);
