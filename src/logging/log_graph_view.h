#pragma once
// The log viewer's graph picture: the grid and the traces of the columns
// shown, kept in an image that is rebuilt only when the view changes, with the
// read cursor and the rubber band painted over it. Updates are coalesced, so
// the graph repaints at the screen's own pace however often it is changed.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <vector>

#include "logging/log_graph_math.h"

class Log_Graph_View : public QWidget {
    Q_OBJECT
public:
    // One channel's columns and the colour it is drawn in.
    struct Trace {
        std::vector<Trace_Column> Columns;
        QColor Colour;
    };

    Log_Graph_View(QWidget* parent, int graph_width, int graph_height);

    int Graph_Width() const { return graph_width_; }
    int Graph_Height() const { return graph_height_; }

    // An empty white graph.
    void Clear();
    // The grid, and each trace from its first column on with its x pixels
    // counted from `x_offset`.
    void Show(const std::vector<int32_t>& vertical_lines, const std::vector<int32_t>& horizontal_lines,
              const std::vector<Trace>& traces, int32_t x_offset);

    void Show_Cursor(int x);
    void Hide_Cursor();
    bool Cursor_Visible() const { return cursor_visible_; }
    int Cursor_X() const { return cursor_x_; }

    void Show_Band(int left, int width);
    void Hide_Band();
    bool Band_Visible() const { return band_visible_; }
    int Band_Left() const { return band_left_; }
    int Band_Width() const { return band_width_; }

    // What the graph shows without the cursor and band.
    const QImage& Picture() const { return picture_; }

signals:
    void Mouse_Down(double x);
    void Mouse_Move(double x);
    void Mouse_Up(double x);
    void Key_Down(int key);
    void Focus_Changed(bool has_focus);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int graph_width_;
    int graph_height_;
    QImage picture_;
    bool cursor_visible_ = false;
    int cursor_x_ = 0;
    bool band_visible_ = false;
    int band_left_ = 0;
    int band_width_ = 0;
};
