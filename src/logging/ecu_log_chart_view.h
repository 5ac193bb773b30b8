#pragma once
// One strip chart of the ECU log viewer: the traces kept as a picture that is
// rebuilt only when the view changes, with the cursor line, the grid and the
// selection rectangle painted over it. Mouse positions are reported in chart
// units (x to the right, y downward, 255 units to the chart's full height).
#include <vector>
#include <QImage>
#include <QWidget>

#include "logging/ecu_log_chart.h"

class Ecu_Log_Chart_View : public QWidget {
    Q_OBJECT
public:
    // height_units: the units the widget's height spans (the top chart is laid
    // out shorter than 255 units on the same vertical scale).
    Ecu_Log_Chart_View(double width_units, double height_units, QWidget* parent);

    void Set_Width_Units(double width_units) { width_units_ = width_units; }
    double Width_Units() const { return width_units_; }

    // Black, then each trace in its colour; kept until the next redraw.
    struct Trace {
        uint32_t Colour = 0;
        std::vector<Ecu_Log_Segment> Segments;
    };
    void Draw(const std::vector<Trace>& traces);
    void Clear_Picture();
    // The kept picture, and the colour at a point in chart units (black outside).
    const QImage& Picture() const { return picture_; }
    QColor Colour_At(double x, double y) const;

    // The white cursor line, at x in chart units.
    void Set_Cursor_X(double x);
    double Cursor_X() const { return cursor_x_; }
    // The selection rectangle: shown from left, width units wide.
    void Set_Selection_Visible(bool visible);
    void Set_Selection(double left, double width);
    bool Selection_Visible() const { return selection_visible_; }
    double Selection_Left() const { return selection_left_; }
    double Selection_Width() const { return selection_width_; }

    QPointF Pixel_Of(double x, double y) const;
    QPointF Units_Of(QPointF pixel) const;

signals:
    void Mouse_Down(double x, double y);
    void Mouse_Move(double x, double y);
    void Mouse_Up(double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Update_Cursor_Area(double x);

    double width_units_;
    double height_units_;
    QImage picture_;
    double cursor_x_ = 0;
    bool selection_visible_ = false;
    double selection_left_ = 0;
    double selection_width_ = 0;
};
