/*
 * Paints an editor for one preset index over a sensor type's air/fuel curve and turns keys and
 * mouse presses on the graph into a new index. Redraw lays down backdrop, grid and curve in that
 * order and keeps the curve's frame in drawn_. Show_Preset then places the cursor from that frame,
 * so a later move needs no new curve. The cursor is an overlay of the graph, reached through the
 * handle cursor_. A new type or raw value is not drawn by itself: the host sets it and then calls
 * Reset, while Set_Bar reads the index and draws in one go.
 */
#include "controls/key_lambda.h"

#include <algorithm>
#include <optional>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// Layout distances are written in twips and become whole pixels here. At 15 twips to a pixel, 30
// twips give 2 pixels and 10 twips round up to 1.
int Px(double twips) { return Round_To<int>(Twips_To_Pixels(twips)); }

constexpr int Cursor_Across = 15; // pixels

const QColor Grid_Color(100, 100, 100);
const QColor Cursor_Fill(0, 192, 0);
const QColor Title_Back(0, 0, 64);

// A quiet dark backdrop under the yellow curve.
QImage Background_Picture()
{
    // The last row is 31, so dividing by 31 lets the colour run its full range, from (0, 0, 64) at
    // the top to (0, 24, 96) at the bottom. Integer division makes row 16 (0, 12, 80).
    QImage picture(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(0, 24 * y / 31, 64 + 32 * y / 31));
    return picture;
}

// Leaves the Disabled group alone, so a disabled label keeps the greyed text of its palette
// whatever colour is set here.
void Set_Text_Color(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

key_Lambda::key_Lambda(QWidget* parent) : QWidget(parent), background_(Background_Picture())
{
    pic_Lambda_Back = new Picture_Box(this);
    pic_Lambda_Back->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    pic_Lambda_Back->Set_Back_Color(System_Window_Color());

    lbl_Title = new QLabel(QStringLiteral("Air to Fuel Ratio by Lambda Preset"), pic_Lambda_Back);
    lbl_Title->setFont(Vb_Font(QStringLiteral("Arial"), 9, true));
    lbl_Title->setAlignment(Qt::AlignCenter);
    lbl_Title->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbl_Title->setAutoFillBackground(true);
    QPalette title = lbl_Title->palette();
    title.setColor(QPalette::Window, Title_Back);
    title.setColor(QPalette::WindowText, Qt::white);
    lbl_Title->setPalette(title);
    // Layout_Controls reads the heights of both labels to place the graph between them, so they
    // are fixed here, after font and frame are set.
    lbl_Title->setFixedHeight(lbl_Title->sizeHint().height());

    lbl_Value = new QLabel(QStringLiteral("Value"), pic_Lambda_Back);
    lbl_Value->setFont(Vb_Font(QStringLiteral("Arial"), 9, true));
    lbl_Value->setAlignment(Qt::AlignCenter);
    lbl_Value->setAutoFillBackground(false); // the back shows through
    lbl_Value->setFixedHeight(lbl_Value->sizeHint().height());
    Set_Text_Color(lbl_Value, Qt::black);

    pic_Graph_Lambda = new Picture_Box(pic_Lambda_Back);
    pic_Graph_Lambda->Set_Border(true);
    pic_Graph_Lambda->Set_Scale_Mode(Picture_Box::Scale_Unit::Pixels);
    pic_Graph_Lambda->Set_Back_Color(Title_Back);
    pic_Graph_Lambda->setFocusPolicy(Qt::StrongFocus);
    // The graph holds the keyboard focus for the whole editor; its key and focus events are
    // handled in eventFilter.
    pic_Graph_Lambda->installEventFilter(this);
    setFocusProxy(pic_Graph_Lambda);

    Picture_Box::Overlay_Item cursor;
    cursor.Shape = Picture_Box::Overlay_Item::Kind::Ellipse;
    cursor.Filled = true;
    cursor.Fill = Cursor_Fill;
    cursor.Border = Qt::black;
    // Hidden until Show_Preset has given it a place.
    cursor.Visible = false;
    cursor_ = pic_Graph_Lambda->Add_Overlay(cursor);

    connect(pic_Graph_Lambda, &Picture_Box::Mouse_Down, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, double, double y) { Mouse_Pick(y); });
    connect(pic_Graph_Lambda, &Picture_Box::Mouse_Move, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double, double y) {
                // Moves without a pressed button are ignored, so only dragging changes the index,
                // not hovering.
                if (buttons != Qt::NoButton)
                    Mouse_Pick(y);
            });
    Layout_Controls();
}

// Clamped before the narrowing cast: 300 becomes 255, where the cast alone would give 44.
void key_Lambda::var_Raw(int16_t Value) { var_Raw_value = static_cast<uint8_t>(std::clamp<int16_t>(Value, 0, 255)); }

void key_Lambda::Set_Bar(Frame_View frame, int16_t Value)
{
    if (Value >= 0 && static_cast<size_t>(Value) < frame.size())
        var_Raw_value = frame[static_cast<size_t>(Value)];
    // Must come before Redraw, which takes its scales from the graph's current size.
    Layout_Controls();
    Redraw();
}

void key_Lambda::Reset()
{
    // The index is kept, except that Redraw lowers one beyond the type's table.
    Layout_Controls();
    Redraw();
}

void key_Lambda::Set_Focus() { pic_Graph_Lambda->setFocus(Qt::OtherFocusReason); }

void key_Lambda::Enable()
{
    Enabled = true;
    // This only permits the cursor; Show_Cursor still hides it while no preset has been placed.
    cursor_shown_ = true;
    Show_Cursor();
    setEnabled(true);
}

void key_Lambda::Disable()
{
    Enabled = false;
    cursor_shown_ = false;
    Show_Cursor();
    // Qt disables the child widgets too, so the graph gets no more keys or mouse presses.
    setEnabled(false);
    // Stays until the next Show_Preset writes a ratio over it.
    lbl_Value->setText(QStringLiteral("Lambda Preset Disabled"));
}

void key_Lambda::Layout_Controls()
{
    pic_Lambda_Back->setGeometry(rect());
    const QRect inner = pic_Lambda_Back->contentsRect();
    const int title_height = lbl_Title->height();
    const int value_height = lbl_Value->height();
    lbl_Title->setGeometry(inner.x() + Px(10), inner.y() + Px(10), std::max(0, inner.width() - Px(30)), title_height);
    // QRect::bottom() is the last row inside, hence the + 1. With 200 rows from 0 and a label 16
    // high, it starts at 184 and ends on row 199.
    lbl_Value->setGeometry(inner.x(), inner.bottom() + 1 - value_height, inner.width(), value_height);
    // The 30 twips off the height are the 10 above the title and the 20 below it, so the graph
    // ends where the value label begins, rounding aside. The lower limit of 0 keeps a very small
    // editor from asking for a negative size.
    pic_Graph_Lambda->setGeometry(inner.x() + Px(10), lbl_Title->y() + title_height + Px(20),
                                  std::max(0, inner.width() - Px(30)),
                                  std::max(0, inner.height() - title_height - value_height - Px(30)));
}

void key_Lambda::Redraw()
{
    // First, because the backdrop covers the whole inner area and with it the former grid and
    // curve.
    Draw_Background();
    Draw_Grid();
    // No type chosen, or one whose table has no second entry: the grid alone.
    if (!type_.Drawable())
        return;
    // An index left from a longer table is lowered without ValChange: 200 becomes 150 when the
    // last index is 150. Drawable has already limited Lambda_Last to 255, so the cast loses
    // nothing.
    if (var_Raw_value > type_.Lambda_Last)
        var_Raw_value = static_cast<uint8_t>(type_.Lambda_Last);
    const QRect graph = pic_Graph_Lambda->contentsRect();
    Draw_Curve(Curve_Geometry(type_, graph.width(), graph.height()));
    // After Draw_Curve, since the cursor is placed by the frame stored there.
    Show_Preset(var_Raw_value);
}

void key_Lambda::Draw_Background()
{
    const QRect graph = pic_Graph_Lambda->contentsRect();
    pic_Graph_Lambda->Paint_Picture(background_, 0, 0, graph.width(), graph.height());
}

void key_Lambda::Draw_Grid()
{
    const QRect graph = pic_Graph_Lambda->contentsRect();
    pic_Graph_Lambda->Set_Draw_Width(1);
    for (int x : Grid_Lines(graph.width()))
        pic_Graph_Lambda->Line(x, 0, x, graph.height(), Grid_Color);
    for (int y : Grid_Lines(graph.height()))
        pic_Graph_Lambda->Line(0, y, graph.width(), y, Grid_Color);
}

void key_Lambda::Draw_Curve(const Curve_Frame& frame)
{
    drawn_ = frame;
    pic_Graph_Lambda->Set_Draw_Width(2);
    const auto segments = [&](QPoint shift, const QColor& colour) {
        // Each segment joins an index to the next, so the loop stops one short of the last index;
        // i + 1 then reaches it.
        for (int i = 0; i < type_.Lambda_Last; ++i) {
            const QPoint a = Curve_Point(type_, frame, i) + shift;
            const QPoint b = Curve_Point(type_, frame, i + 1) + shift;
            pic_Graph_Lambda->Line(a.x(), a.y(), b.x(), b.y(), colour);
        }
    };
    // A black shadow below and to the right, then the curve three pixels broad.
    for (QPoint shift : {QPoint(0, 2), QPoint(2, 2)})
        segments(shift, Qt::black);
    // Painted after the shadow so that yellow covers black where they overlap. The passes lie two
    // pixels apart, matching the pen width of 2, which leaves no gap between them.
    for (QPoint shift : {QPoint(-3, 0), QPoint(-1, 0), QPoint(1, 0)})
        segments(shift, QColor(255, 255, 0));
    pic_Graph_Lambda->Set_Draw_Width(1);
}

void key_Lambda::Show_Preset(int r)
{
    // Without a curve there is no scale to place the cursor by.
    if (!type_.Drawable())
        return;
    // Only width and height come from the last drawing; margins and scales are worked out anew
    // from the current type.
    const QPoint centre = Cursor_Centre(type_, Curve_Scales(type_, drawn_.W, drawn_.H), r);
    // A copy is changed and written back, so shape and colours set in the constructor are kept.
    Picture_Box::Overlay_Item cursor = pic_Graph_Lambda->Overlay(cursor_);
    // 15 / 2 is 7 in integers, so a centre at x = 100 gives a circle from 93 to 108.
    cursor.X1 = centre.x() - Cursor_Across / 2;
    cursor.Y1 = centre.y() - Cursor_Across / 2;
    cursor.X2 = cursor.X1 + Cursor_Across;
    cursor.Y2 = cursor.Y1 + Cursor_Across;
    pic_Graph_Lambda->Set_Overlay(cursor_, cursor);
    // Set before Show_Cursor, which tests it.
    cursor_placed_ = true;
    Show_Cursor();
    lbl_Value->setText(Readout_Line(type_, r));
    var_txt = Readout_Short(type_, r);
}

void key_Lambda::Show_Cursor() { pic_Graph_Lambda->Set_Overlay_Visible(cursor_, cursor_shown_ && cursor_placed_); }

bool key_Lambda::Handle_Key(int key)
{
    // Held to 0 to 255 so that stepping up cannot wrap the one-byte index, whatever the type says.
    // With no type chosen it is 0 and PageUp does not raise the index.
    const int last = std::clamp<int32_t>(type_.Lambda_Last, 0, 255);
    // PageUp moves the cursor upwards: up the index in the normal layout, down it in the reversed one.
    const auto up = [&] {
        if (var_Raw_value < last)
            ++var_Raw_value;
    };
    const auto down = [&] {
        if (var_Raw_value > 0)
            --var_Raw_value;
    };
    bool taken = true;
    switch (key) {
    case Qt::Key_PageUp:
        type_.Lambda_Inverted ? down() : up();
        // Raised for every such key press, also at the end of the table where the index stays as
        // it is.
        emit ValChange();
        break;
    case Qt::Key_PageDown:
        type_.Lambda_Inverted ? up() : down();
        emit ValChange();
        break;
    case Qt::Key_Left: emit ExitLeft(); break;
    case Qt::Key_Right: emit ExitRight(); break;
    case Qt::Key_Up: emit ExitUp(); break;
    case Qt::Key_Down: emit ExitDown(); break;
    // Keys not listed are reported as not taken, and eventFilter then lets the graph handle them
    // itself.
    default: taken = false; break;
    }
    Show_Preset(var_Raw_value);
    return taken;
}

void key_Lambda::Mouse_Pick(double y)
{
    const std::optional<uint8_t> index = Index_At(type_, y, pic_Graph_Lambda->contentsRect().height());
    if (!index)
        return;
    // A position that gives no index returned above, so dragging off the graph keeps the last
    // index picked.
    var_Raw_value = *index;
    Show_Preset(var_Raw_value);
}

// The value label has no background of its own and shows the back's colour, so both colours must
// change together to keep the text readable.
void key_Lambda::Set_Focus_Look(bool focused)
{
    pic_Lambda_Back->Set_Back_Color(focused ? System_Highlight_Color() : QColor(Qt::white));
    Set_Text_Color(lbl_Value, focused ? System_Highlight_Text_Color() : QColor(Qt::black));
}

bool key_Lambda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pic_Graph_Lambda) {
        switch (event->type()) {
        case QEvent::KeyPress: return Handle_Key(static_cast<QKeyEvent*>(event)->key());
        // Unlike the keys, focus events go on to the base class and still reach the graph.
        case QEvent::FocusIn: Set_Focus_Look(true); break;
        case QEvent::FocusOut: Set_Focus_Look(false); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void key_Lambda::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The curve is not drawn anew here. The cursor therefore goes by the size kept in drawn_, not
    // by the graph's present one.
    Layout_Controls();
}
