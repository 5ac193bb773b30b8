#pragma once
// A label showing a picture taller than it is wide (a marker that moves across
// a graph on every frame). It looks exactly as a plain label with the same
// picture, but draws the picture a band of rows at a time: Qt hands a
// drawing that covers 96 rows or more to its thread pool and waits for it,
// which for a bar a few pixels wide costs the program more than the drawing.
#include <QLabel>
#include <QPixmap>

class Tall_Picture_Label : public QLabel {
public:
    explicit Tall_Picture_Label(QWidget* parent = nullptr) : QLabel(parent) {}

    // Rows drawn at once: under Qt's threshold even where the area to paint
    // is cut into two pieces on every row.
    static constexpr int Band_Rows = 32;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture at the size it is shown, as the plain label scales it.
    const QPixmap& Shown_Picture(const QSize& size);

    QPixmap scaled_;
    qint64 scaled_from_ = 0;
};
