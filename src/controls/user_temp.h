#pragma once
// A strip gauge: shows the left part of a colour scale (blue at the left, red
// at the right), as many units of the maximum as the value.
#include <cstdint>
#include <QImage>
#include <QWidget>

#include "controls/value_gauge.h"

class Picture_Box;

class User_Temp : public Value_Gauge {
    Q_OBJECT
public:
    explicit User_Temp(QWidget* parent = nullptr);

    Picture_Box* Graph() const { return Pic_Graph; }

    // The stored scale, 200 x 25 pixels.
    static const QImage& Scale_Image();

protected:
    void Value_Stored() override { Draw_Graph(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void Draw_Graph();

    Picture_Box* Pic = nullptr;
    Picture_Box* Pic_Graph = nullptr;
};
