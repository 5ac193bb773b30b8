#pragma once
// A bar-row gauge: a row of as many bars as the maximum, the first value of
// them red. A bar once painted red stays red, and bars made for an earlier,
// larger maximum stay on view.
#include <cstdint>
#include <QWidget>

#include "controls/value_gauge.h"

class Picture_Box;

class User_Ratio : public Value_Gauge {
    Q_OBJECT
public:
    explicit User_Ratio(QWidget* parent = nullptr);

    // Bars made so far, the hidden template (element 0) not counted.
    int Bar_Count() const;
    // The surface that carries the bars as shapes; Bar(i) is its shape i.
    Picture_Box* Surface() const { return pic_Surface; }

protected:
    void Value_Stored() override { Paint_Bars(); }
    void Max_Stored() override { Load_Bars(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load_Bars();
    void Paint_Bars();

    Picture_Box* pic_Surface = nullptr;
};
