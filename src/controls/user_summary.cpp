/*
 * Prints the whole text onto one tall box and scrolls by sliding that box behind the view.
 * Show_Summary measures the text, sizes the box and sets the bar's range; later movement by bar or
 * key goes through the bar's value, whose change signal moves the box. The range and the box are
 * worked out only there, so a resize changes just the back panel until the next text is shown.
 */
#include "controls/user_summary.h"

#include <algorithm>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

User_Summary::User_Summary(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    pic_Sum_Back = new Picture_Box(this);
    pic_Sum_Back->Set_Border(false);
    pic_Sum_Back->Set_Back_Color(System_Window_Color());
    pic_Sum_Back->setGeometry(0, 0, width(), height());

    txt_Summary = new Picture_Box(pic_Sum_Back);
    txt_Summary->Set_Border(false);
    txt_Summary->Set_Back_Color(System_Window_Color());
    txt_Summary->Set_Font(QStringLiteral("Fixedsys"), 9);

    Scroll = new QScrollBar(Qt::Vertical, pic_Sum_Back);
    Scroll->setRange(0, 0);
    // The control sees the keys first, also while the bar has the focus.
    Scroll->installEventFilter(this);
    Scroll->hide(); // until there is a text to scroll
    connect(Scroll, &QScrollBar::valueChanged, this, &User_Summary::Scroll_Changed);
}

void User_Summary::Show_Summary(const QString& Text)
{
    txt_Summary->Cls();
    const int text_height = std::min(Round_To<int>(txt_Summary->Text_Height(Text)), Text_Height_Limit);
    const int inner_width = pic_Sum_Back->width();
    const int inner_height = pic_Sum_Back->height();
    const int bar_width = Scroll->sizeHint().width();
    txt_Summary->setGeometry(10, 0, std::max(0, inner_width - bar_width - 10), text_height);
    txt_Summary->Print(Text);

    Scroll->setGeometry(inner_width - bar_width, 0, bar_width, inner_height);
    // Kept signed: a 900-pixel text in a 300-pixel view gives 600 and the range 0 to 600, a
    // 100-pixel text gives -200 and the range -200 to 0.
    scroll_max_ = text_height - inner_height;
    line_height_ = Round_To<int>(txt_Summary->Text_Height(QStringLiteral("A")));
    Scroll->setRange(std::min(0, scroll_max_), std::max(0, scroll_max_));
    Scroll->setSingleStep(std::max(1, line_height_));
    Scroll->setPageStep(std::max(1, inner_height));
    // A new range can leave the old position in force, so the bar is put back to the start; if it
    // is there already no signal comes, and setGeometry has placed the box at the top.
    Scroll->setValue(0);
    Scroll->show();
}

bool User_Summary::Handle_Key(int key)
{
    const int value = Scroll->value();
    if (key == Qt::Key_Up) {
        const int up = value - line_height_;
        Scroll->setValue(up < 0 ? 0 : up);
        return true;
    }
    if (key == Qt::Key_Down) {
        // For a short text with a maximum of -200, the first Down goes from 0 straight to -200,
        // and Up returns to 0.
        const int down = value + line_height_;
        Scroll->setValue(down > scroll_max_ ? scroll_max_ : down);
        return true;
    }
    return false;
}

void User_Summary::Scroll_Changed(int value) { txt_Summary->move(txt_Summary->x(), -value); }

bool User_Summary::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the bar from also stepping on the same key; keys that Handle_Key does
    // not take still reach the bar.
    if (watched == Scroll && event->type() == QEvent::KeyPress
        && Handle_Key(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void User_Summary::keyPressEvent(QKeyEvent* event)
{
    if (!Handle_Key(event->key()))
        QWidget::keyPressEvent(event);
}

void User_Summary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pic_Sum_Back->setGeometry(0, 0, width(), height());
}
