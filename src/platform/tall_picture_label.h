#pragma once
// A label showing a picture taller than it is wide (a marker that moves across
// a graph on every frame). It looks exactly as a plain label with the same
// picture, but draws it a band of rows at a time (platform/band_drawing.h).
#include <QLabel>
#include <QPixmap>

class Tall_Picture_Label : public QLabel {
public:
    explicit Tall_Picture_Label(QWidget* parent = nullptr) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture at the size it is shown, as the plain label scales it.
    const QPixmap& Shown_Picture(const QSize& size);

    QPixmap scaled_;
    qint64 scaled_from_ = 0;
};
