#pragma once
// The program's picture box: a widget over a kept drawing (a backing image).
// Drawing calls paint into the image in the box's scale units; painting the
// widget shows the image and then the overlay shapes (shape and line controls).
#include <cstdint>
#include <vector>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>

class QPainter;

#include "platform/vb_font.h"

// Text measured at 96 dots per inch, as the layouts were made, whatever the screen.
QFontMetrics Metrics_At_96_Dpi(const QFont& font);

class Picture_Box : public QFrame {
    Q_OBJECT
public:
    enum class Scale_Unit { User, Twips, Pixels };
    enum class Box_Fill { Solid, Transparent };

    // A shape or line drawn over the image; coordinates in the box's scale units.
    // A rectangle or ellipse spans the corners (X1, Y1) and (X2, Y2).
    struct Overlay_Item {
        enum class Kind { Line, Rectangle, Ellipse };
        Kind Shape = Kind::Rectangle;
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        QColor Border = Qt::black;
        int Border_Width = 1;
        bool Filled = false;
        QColor Fill = Qt::black;
        bool Invert = false; // drawn by XOR with what lies below
        bool Visible = true;
    };

    explicit Picture_Box(QWidget* parent = nullptr);

    // No border, or the single sunken border; the drawing area is inside it.
    void Set_Border(bool single);
    bool Border() const { return frameStyle() != QFrame::NoFrame; }

    // Setting the back colour erases the drawing (the fixed picture stays).
    void Set_Back_Color(const QColor& colour);
    QColor Back_Color() const { return back_color_; }
    void Set_Fore_Color(const QColor& colour) { fore_color_ = colour; }
    QColor Fore_Color() const { return fore_color_; }
    void Set_Fill_Color(const QColor& colour) { fill_color_ = colour; }
    QColor Fill_Color() const { return fill_color_; }
    void Set_Fill_Style(Box_Fill style) { fill_style_ = style; }
    Box_Fill Fill_Style() const { return fill_style_; }
    void Set_Draw_Width(int width) { draw_width_ = width < 1 ? 1 : (width > 1000 ? 1000 : width); }
    int Draw_Width() const { return draw_width_; }
    // Text uses the widget's font at 96 dots per inch; this sets it by the program's names.
    void Set_Font(const QString& family, double point_size, bool bold = false)
    {
        setFont(Vb_Font(family, point_size, bold));
    }

    // Scale. Pixels and twips start at 0, 0 and follow the size; a user scale
    // keeps its numbers when the box is resized.
    void Set_Scale_Mode(Scale_Unit unit);
    Scale_Unit Scale_Mode() const { return scale_mode_; }
    void Scale(double x1, double y1, double x2, double y2); // user scale, corners
    void Set_Scale_Left(double value);
    void Set_Scale_Top(double value);
    void Set_Scale_Width(double value);  // 0 and non-finite values are ignored
    void Set_Scale_Height(double value);
    double Scale_Left() const;
    double Scale_Top() const;
    double Scale_Width() const;
    double Scale_Height() const;

    double Current_X() const { return current_x_; }
    double Current_Y() const { return current_y_; }
    void Set_Current_X(double x) { current_x_ = x; }
    void Set_Current_Y(double y) { current_y_ = y; }

    // Scale units to image pixels (unrounded) and back.
    QPointF To_Pixels(double x, double y) const;
    QPointF From_Pixels(QPointF pixel) const;

    // Drawing; each call keeps its result in the image.
    void Cls(); // back colour and picture; CurrentX and CurrentY to 0
    // Prints at CurrentX, CurrentY (the top of the text) in the fore colour;
    // then CurrentX returns to the left edge and CurrentY moves down a line,
    // or, without new_line, CurrentX moves past the text.
    void Print(const QString& text, bool new_line = true);
    double Text_Width(const QString& text) const;
    double Text_Height(const QString& text) const;
    void Line(double x1, double y1, double x2, double y2); // in the fore colour
    void Line(double x1, double y1, double x2, double y2, const QColor& colour);
    // The box form: filled with colour, or outlined in colour and filled with
    // the fill colour when the fill style is solid. Both corners are included.
    void Box(double x1, double y1, double x2, double y2, const QColor& colour, bool filled);
    // Radius in horizontal units; filled with the fill colour when the style is solid.
    void Circle(double x, double y, double radius, const QColor& colour);
    void PSet(double x, double y, const QColor& colour);
    QColor Point(double x, double y) const; // the back colour outside the image
    // Stretches a picture (or another box's drawing) over the rectangle x, y,
    // width, height; the source rectangle counts in this box's scale units from
    // the source's top-left corner. A negative width or height mirrors.
    void Paint_Picture(const QImage& source, double x, double y);
    void Paint_Picture(const QImage& source, double x, double y, double width, double height);
    void Paint_Picture(const QImage& source, double x, double y, double width, double height,
                       double source_x, double source_y, double source_width, double source_height);
    void Paint_Picture(const Picture_Box& source, double x, double y);
    void Paint_Picture(const Picture_Box& source, double x, double y, double width, double height);
    void Paint_Picture(const Picture_Box& source, double x, double y, double width, double height,
                       double source_x, double source_y, double source_width, double source_height);
    // Paints a picture made of repeated rows, one to one in pixels at x, y:
    // row i down from y is row rows[i] of the source. A tall picture with few
    // distinct rows (a bar) is painted from the few, which stay at hand.
    void Paint_Rows(const QImage& source, const std::vector<uint16_t>& rows, double x, double y);
    // Fills the region around (x, y) up to pixels of the border colour with the fill colour.
    void Flood_Fill(double x, double y, const QColor& border = Qt::black);

    // The fixed picture, shown from the top-left corner; setting it erases the drawing.
    void Set_Picture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // The box takes the size of its picture.
    void Set_Auto_Size(bool auto_size);

    // Shows the drawing now, also while a long operation holds the event queue.
    void Refresh();

    const QImage& Image() const;
    QImage Composed() const; // the image with the visible overlay items, as shown

    int Add_Overlay(const Overlay_Item& item);
    void Set_Overlay(int index, const Overlay_Item& item);
    const Overlay_Item& Overlay(int index) const;
    void Set_Overlay_Visible(int index, bool visible);
    int Overlay_Count() const { return static_cast<int>(overlays_.size()); }
    void Clear_Overlays();

signals:
    // Positions in scale units.
    void Mouse_Down(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double x, double y);
    void Mouse_Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void Mouse_Up(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double x, double y);
    void Clicked();
    void Double_Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Sync_Image() const;
    void Erase();
    // Schedules a repaint of an area of the image (in pixels).
    void Update_Pixels(const QRectF& pixels);
    void Draw_Line_Pixels(QPointF from, QPointF to, const QColor& colour);
    void Fill_Rect_Pixels(int x1, int y1, int x2, int y2, const QColor& colour);
    void Paint_Pixels(const QImage& source, QRectF target, QRectF source_rect);
    double Factor_X() const;
    double Factor_Y() const;
    QPointF Scale_Of(QPointF widget_position) const;
    void Apply_Auto_Size();
    // The pixels an overlay item covers (none when hidden), and a repaint of
    // an area of the image.
    QRect Overlay_Area(const Overlay_Item& item) const;
    void Update_Area(const QRect& pixels);
    // An area with the overlays above overlay `index` that reach into it.
    QRect With_Overlays_Above(size_t index, QRect area) const;
    // The image with the overlays from..to drawn over it.
    QImage With_Overlays(QImage composed, size_t from, size_t to) const;
    void Draw_Overlays(QPainter& painter, QSize size, size_t from, size_t to) const;
    // The image with the overlays that stayed since the last showing; returns
    // how many of the first overlays it holds.
    size_t Kept_Ground(const QImage*& ground) const;

    mutable QImage image_;
    QImage picture_;
    QColor back_color_ = QColor(0xC0, 0xC0, 0xC0);
    QColor fore_color_ = Qt::black;
    QColor fill_color_ = Qt::black;
    Box_Fill fill_style_ = Box_Fill::Transparent;
    int draw_width_ = 1;
    Scale_Unit scale_mode_ = Scale_Unit::Pixels;
    double user_left_ = 0, user_top_ = 0, user_width_ = 1, user_height_ = 1;
    double current_x_ = 0, current_y_ = 0;
    bool auto_size_ = false;
    std::vector<Overlay_Item> overlays_;

    struct Scale_Key {
        Scale_Unit Mode = Scale_Unit::Pixels;
        double Left = 0, Top = 0, Width = 0, Height = 0;
        bool operator==(const Scale_Key&) const = default;
    };
    // What was last shown: the image and scale it was drawn on, its overlays,
    // the whole result, and the image with the first of them that stayed.
    struct Composed_Cache {
        qint64 Image_Key = 0;
        Scale_Key Scale;
        std::vector<Overlay_Item> Items;
        QImage Whole;
        QImage Base;
        size_t Base_Items = 0;
    };
    mutable Composed_Cache composed_;
};
