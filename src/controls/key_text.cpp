/*
 * Shows a scrolling list of option lines and keeps the chosen position together with its raw
 * value. A line is a pair of labels, a box over an offset shadow, on the panel pic_Back, which
 * slides inside pic_Control as the scroll bar moves. Clicks, PageUp, PageDown and Refresh end in
 * Choose, which goes from position to raw value; Set_Start_Pos goes from raw value to position.
 * Both report ValChange and then repaint and scroll. A listener may change the list meanwhile, so
 * var_Val is tested again before a line is used.
 */
#include "controls/key_text.h"

#include <algorithm>
#include <utility>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

#include "controls/editor_frame.h"
#include "platform/dialogs.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

const QColor Unpainted_Back(192, 192, 192);
const QColor Shadow_Back(64, 64, 64);
const QColor Greyed_Text(128, 128, 128);

// Margins of the lines on the panel, in pixels.
constexpr int Line_Left = 4;
constexpr int First_Top = 4;
constexpr int Line_Gap = 5;
constexpr int Shadow_Offset = 2;
constexpr int View_Margin = 4;

void Set_Line_Colors(QLabel* label, const QColor& fore, const QColor& back)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, back);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, fore);
    // A disabled line keeps its background and greys its text.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Greyed_Text);
    label->setPalette(palette);
}

} // namespace

key_Text::key_Text(QWidget* parent) : QWidget(parent)
{
    pic_Control = new Picture_Box(this);
    pic_Control->Set_Border(false);
    pic_Control->Set_Back_Color(System_Window_Color());

    pic_Back = new Picture_Box(pic_Control);
    pic_Back->Set_Border(false);
    pic_Back->Set_Back_Color(System_Light_Color());
    pic_Back->Set_Font(QStringLiteral("MS Sans Serif"), 8.25);
    pic_Back->setFocusPolicy(Qt::StrongFocus);
    // The panel takes the keyboard focus for the whole control, and eventFilter handles its keys.
    pic_Back->installEventFilter(this);
    setFocusProxy(pic_Back);

    Scroll = new QScrollBar(Qt::Vertical, this);
    Scroll->setRange(0, 0);
    Scroll->hide();
    connect(Scroll, &QScrollBar::valueChanged, this, &key_Text::Scroll_Changed);
    // Gives the panel its first size, which Add_Line needs for the width of its labels.
    Lay_Out();
}

int16_t key_Text::var_Raw() const { return To_Raw16(var_Raw_value); }

QLabel* key_Text::Line_Box(int position) const { return Valid(position) ? lines_[static_cast<size_t>(position)].Box : nullptr; }

QLabel* key_Text::Line_Shade(int position) const
{
    return Valid(position) ? lines_[static_cast<size_t>(position)].Shade : nullptr;
}


void key_Text::Add_Line(const QString& Line1, const QString& Line2, int16_t Raw_Val)
{
    const int position = Line_Count();
    // bottom() is the last row inside the box, hence the + 1. A first line at 4 with height 23
    // ends on row 26, and the next one starts at 32.
    const int top = lines_.empty() ? First_Top : lines_.back().Box->geometry().bottom() + 1 + Line_Gap;
    const int line_width = std::max(0, pic_Back->width() - 12);
    const int line_height = Round_To<int>(pic_Back->Text_Height(Line1)) + 10;

    Option_Line line;
    line.Raw = Raw_Val < 0 ? To_Raw16(position) : Raw_Val;
    // The shadow also stores the second caption until Swap_Captions trades the two. Without a
    // second text it repeats the first, so a swap changes nothing on that line.
    line.Shade = new QLabel(Line2.isEmpty() ? Line1 : Line2, pic_Back);
    line.Shade->setAutoFillBackground(true);
    // A press on the visible edge of the shadow goes through to the panel and chooses no line.
    line.Shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    Set_Line_Colors(line.Shade, Qt::black, Shadow_Back);
    line.Shade->setGeometry(Line_Left + Shadow_Offset, top + Shadow_Offset, line_width, line_height);
    // Created after the shadow, because Qt stacks later siblings on top.
    line.Box = new QLabel(Line1, pic_Back);
    line.Box->setFrameStyle(QFrame::Box | QFrame::Plain);
    line.Box->setLineWidth(1);
    line.Box->setAutoFillBackground(true);
    line.Box->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8.25, true));
    Set_Line_Colors(line.Box, Qt::black, Unpainted_Back);
    line.Box->setGeometry(Line_Left, top, line_width, line_height);
    line.Box->installEventFilter(this);
    line.Shade->show();
    line.Box->show();
    lines_.push_back(line);

    const int bottom = top + line_height;
    const int view_height = pic_Control->height();
    if (bottom + 2 > view_height) {
        // The panel outgrows the view by what the bar has to cover: a panel of 304 in a view of
        // 200 gives a maximum of 104.
        pic_Back->resize(pic_Back->width(), bottom + 4);
        Scroll->show();
        Scroll->setValue(0);
        Scroll->setSingleStep(line_height);
        Scroll->setPageStep(std::max(1, view_height));
        Scroll->setMaximum(pic_Back->height() - view_height);
    } else {
        // A hidden bar must not move the panel.
        Scroll->hide();
        // Forces the value to 0, which brings a scrolled panel back to the top through
        // Scroll_Changed.
        Scroll->setRange(0, 0);
        pic_Back->resize(pic_Back->width(), view_height);
    }
}

void key_Text::Set_Start_Pos(int16_t Value, int16_t Value_Min, int16_t Value_Max)
{
    lower_ = Value_Min;
    upper_ = Value_Max;
    int32_t raw = Value;
    // The upper limit is applied first and the lower one second, so the lower wins when they
    // cross: 10 with limits 20 and 5 becomes 5, then 20.
    if (raw > upper_)
        raw = upper_;
    if (raw < lower_)
        raw = lower_;
    var_Raw_value = raw;
    // Sent before the line is looked up, so a listener reads the new raw value but still the
    // former position.
    emit ValChange();
    Lay_Out();
    primary_shown_ = true;
    // Takes the first of several lines with the same raw value. With no match the former position
    // stays selected while the raw value is kept.
    const auto found = std::find_if(lines_.begin(), lines_.end(), [raw](const Option_Line& line) { return line.Raw == raw; });
    if (found != lines_.end())
        var_Val = static_cast<int32_t>(found - lines_.begin());
    Paint_Lines();
    Show_Selected();
}

void key_Text::Enable_Line(int32_t Value)
{
    if (!Valid(Value))
        return;
    Option_Line& line = lines_[static_cast<size_t>(Value)];
    // The flag steers keys, clicks and Refresh; the widget's own state gives the grey look. The
    // two must change together.
    line.Enabled = true;
    line.Box->setEnabled(true);
}

void key_Text::Disable_Line(int32_t Value)
{
    if (!Valid(Value))
        return;
    Option_Line& line = lines_[static_cast<size_t>(Value)];
    // The selection stays even when it is on this line; Refresh moves it to an enabled one.
    line.Enabled = false;
    line.Box->setEnabled(false); // greyed, and no clicks reach it
}

void key_Text::Activate_Secondary_Lines()
{
    // Swapping twice restores the first captions, so a repeated call must not swap again.
    if (!primary_shown_)
        return;
    Swap_Captions();
    primary_shown_ = false;
    Paint_Lines();
    Show_Selected();
}

void key_Text::Activate_Primary_Lines()
{
    if (primary_shown_)
        return;
    Swap_Captions();
    primary_shown_ = true;
    Paint_Lines();
    Show_Selected();
}

// Moves the selection off a disabled line and then reports it through Choose, also when it did not
// have to move.
void key_Text::Refresh()
{
    if (lines_.empty()) {
        // No line to take a raw value from: say so and report nothing.
        Message_Box(QStringLiteral("This Happens if NO option position is enabled."));
        return;
    }
    if (!Valid(var_Val))
        return;
    if (!lines_[static_cast<size_t>(var_Val)].Enabled) {
        int chosen = -1;
        for (int i = var_Val - 1; i >= 0 && chosen < 0; --i)
            if (lines_[static_cast<size_t>(i)].Enabled)
                chosen = i;
        for (int i = var_Val + 1; i < Line_Count() && chosen < 0; ++i)
            if (lines_[static_cast<size_t>(i)].Enabled)
                chosen = i;
        if (chosen >= 0)
            var_Val = chosen;
        else
            Message_Box(QStringLiteral("This Happens if NO option position is enabled."));
    }
    Choose(var_Val); // nothing when the host emptied the list from inside the box
}

void key_Text::Clear()
{
    for (Option_Line& line : lines_) {
        // Later: a click on this very line may be what led here.
        line.Box->removeEventFilter(this);
        line.Box->hide();
        line.Shade->hide();
        line.Box->deleteLater();
        line.Shade->deleteLater();
    }
    // The raw value is kept and nothing is reported. Panel and bar are not resized here; the next
    // Add_Line starts at the top again and sets both.
    lines_.clear();
    var_Val = 0; // the selection pointed at a line that is gone
}

// Does not test whether the line is enabled; Step_To and eventFilter do so beforehand.
void key_Text::Choose(int position)
{
    if (!Valid(position))
        return;
    var_Val = position;
    var_Raw_value = lines_[static_cast<size_t>(position)].Raw;
    // Position and raw value are both set by now, so a listener sees them agree. It may also empty
    // the list, which the two calls below allow for.
    emit ValChange();
    Paint_Lines();
    Show_Selected();
}

void key_Text::Step_To(int direction)
{
    if (!Valid(var_Val))
        return;
    int chosen = var_Val;
    for (int i = var_Val + direction; Valid(i); i += direction) {
        if (lines_[static_cast<size_t>(i)].Enabled) {
            chosen = i;
            break;
        }
    }
    Choose(chosen);
}

void key_Text::Swap_Captions()
{
    for (Option_Line& line : lines_) {
        const QString shown = line.Box->text();
        line.Box->setText(line.Shade->text());
        line.Shade->setText(shown);
    }
}

void key_Text::Paint_Lines()
{
    // All lines are reset first, so the former selection needs no remembering.
    for (const Option_Line& line : lines_)
        Set_Line_Colors(line.Box, Qt::black, Qt::white);
    if (Valid(var_Val))
        Set_Line_Colors(lines_[static_cast<size_t>(var_Val)].Box, select_fore_, select_back_);
}

void key_Text::Show_Selected()
{
    if (!Valid(var_Val))
        return;
    const QRect box = lines_[static_cast<size_t>(var_Val)].Box->geometry();
    // Box positions count from the panel's top; adding the panel's own offset, 0 or negative,
    // gives the place in the view.
    const int top = box.top() + pic_Back->y();
    const int bottom = top + box.height();
    const int view_height = pic_Control->height();
    // Scrolls just far enough to leave the margin: a box from 190 to 213 in a view of 200 moves
    // the bar by 213 + 4 - 200 = 17. The bar keeps the result within its range.
    if (bottom + View_Margin > view_height)
        Scroll->setValue(Scroll->value() + (bottom + View_Margin - view_height));
    else if (top - View_Margin < 0)
        Scroll->setValue(Scroll->value() - (View_Margin - top));
}

void key_Text::Scroll_Changed(int value)
{
    pic_Back->move(0, -value);
    // Hands the focus back to the panel, so the keys go on working after the bar was used.
    pic_Back->setFocus();
}

void key_Text::Lay_Out()
{
    const int bar_width = Scroll->sizeHint().width();
    Scroll->setGeometry(width() - bar_width, 0, bar_width, height());
    // The bar's width is left free even while it is hidden, so the lines need no new width when it
    // appears.
    pic_Control->setGeometry(0, 0, std::max(0, width() - bar_width), height());
    // With lines present the height set by Add_Line is kept; an empty panel fills the view.
    pic_Back->resize(pic_Control->width(), lines_.empty() ? pic_Control->height() : pic_Back->height());
    select_fore_ = Qt::black;
    select_back_ = Unpainted_Back;
}

void key_Text::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Lay_Out();
}

bool key_Text::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pic_Back) {
        switch (event->type()) {
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
            // Returning true stops the key here, so the panel does not handle it a second time.
            case Qt::Key_Up: emit ExitUp(); return true;
            case Qt::Key_Down: emit ExitDown(); return true;
            case Qt::Key_Left: emit ExitLeft(); return true;
            case Qt::Key_Right: emit ExitRight(); return true;
            case Qt::Key_PageUp: Step_To(-1); return true;
            case Qt::Key_PageDown: Step_To(1); return true;
            default: return false;
            }
        case QEvent::FocusIn:
            select_fore_ = Qt::white;
            // The colours are stored, not just painted, so that later repaints keep the focused
            // look.
            select_back_ = System_Highlight_Color();
            Paint_Lines();
            break;
        case QEvent::FocusOut:
            select_fore_ = Qt::black;
            select_back_ = Unpainted_Back;
            Paint_Lines();
            break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < Line_Count(); ++i) {
            const Option_Line& line = lines_[static_cast<size_t>(i)];
            if (line.Box == watched) {
                if (line.Enabled) {
                    pic_Back->setFocus(); // the keys go on from the line clicked
                    Choose(i);
                }
                // Leaves without touching the line again, since a listener called by Choose may
                // have cleared the list. A press on a disabled line is used up as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
