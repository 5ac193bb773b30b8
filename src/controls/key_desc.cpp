/*
 * Edits a raw value by choosing from a list of texts, where each entry carries its raw value as
 * item data. Bindings, paging keys and Disable go through Select, and the user's own choices
 * arrive by the combo box's signal; both end in Choice_Made, which stores the raw value and raises
 * ValChange. An event filter turns the arrow keys into exit signals before the combo box sees
 * them. Lines should be added before binding, since a binding can select only an entry that
 * exists.
 */
#include "controls/key_desc.h"

#include <algorithm>
#include <cmath>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/picture_box.h"
#include "platform/vb_color.h"

Key_Desc::Key_Desc(QWidget* parent) : QWidget(parent)
{
    cmb_Val = new QComboBox(this);
    cmb_Val->setEditable(false);
    cmb_Val->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8.25, true));
    cmb_Val->view()->setFont(cmb_Val->font()); // the open list keeps the designed size
    cmb_Val->setFocusPolicy(Qt::StrongFocus); // no focus by the wheel
    cmb_Val->installEventFilter(this);
    // The combo box holds the real focus, so keys and focus changes arrive there; that is why the
    // filter above is needed to handle them here.
    setFocusProxy(cmb_Val);
    back_ = System_Window_Color();
    Set_List_Colors(back_, Qt::black);
    connect(cmb_Val, &QComboBox::currentIndexChanged, this, &Key_Desc::Choice_Made);
    Lay_Out_List();
}

void Key_Desc::Set_Start_Value(int16_t Value, int16_t Value_Min, int32_t Value_Max)
{
    Bind(Value, Value_Min, Value_Max);
}

// Here Value is a cell number in the frame, whereas Set_Start_Value takes the raw value directly.
void Key_Desc::Set_Bar(Frame_View frame, int16_t Value, int16_t Value_Min, int32_t Value_Max)
{
    Bind(Frame_Cell(frame, Value), Value_Min, Value_Max);
}

void Key_Desc::Bind(int32_t raw, int16_t Value_Min, int32_t Value_Max)
{
    // A maximum beyond 16 bits saturates: 65535 becomes 32767. The lower limit is applied last
    // below, so it wins if the two cross.
    upper_ = To_Raw16(Value_Max);
    lower_ = Value_Min;
    if (raw > upper_)
        raw = upper_;
    if (raw < lower_)
        raw = lower_;
    var_Raw_value = To_Raw16(raw);
    Enabled = true;
    Lay_Out_List();
    const int entry = Find_Entry(var_Raw_value);
    // Without a matching entry the list keeps its current choice and ValChange is not raised,
    // though var_Raw_value already holds the new value.
    if (entry >= 0)
        Select(entry);
}

void Key_Desc::Set_Default(int32_t Value) { default_value_ = Value; }

// Also puts the raw value back to the default, through Disable. Just the list is hidden; this
// widget keeps its place.
void Key_Desc::Hide()
{
    Disable();
    cmb_Val->hide();
}

// The choice made before Hide does not come back: the default set by Disable remains.
void Key_Desc::Show()
{
    cmb_Val->show();
    Enable();
}

void Key_Desc::Clear()
{
    // Clearing the list raises no signal and leaves var_Raw_value as it was.
    const QSignalBlocker quiet(cmb_Val);
    cmb_Val->clear();
}

void Key_Desc::Enable()
{
    Enabled = true;
    setEnabled(true);
    cmb_Val->setEnabled(true);
}

// The raw value becomes the default even if no entry has it; in that case the text on view stays.
// Enabled is cleared after the selection, so a ValChange slot run by Select still sees its earlier
// state.
void Key_Desc::Disable()
{
    var_Raw_value = To_Raw16(default_value_);
    const int entry = Find_Entry(default_value_);
    if (entry >= 0)
        Select(entry);
    Enabled = false;
    cmb_Val->setEnabled(false);
    setEnabled(false);
}

void Key_Desc::Reset() { emit ValChange(var_Raw_value, var_txt()); }

void Key_Desc::Add_Line(const QString& line, int32_t Value)
{
    const int position = cmb_Val->count();
    // Qt makes the first item added to an empty combo box current. Unblocked, that would run
    // Choice_Made and overwrite var_Raw_value while the list is still being filled.
    const QSignalBlocker quiet(cmb_Val);
    // A negative Value stands for the line's position: the third line added with -1 gets 2.
    cmb_Val->addItem(line, Value < 0 ? position : Value);
    if (position == 0)
        cmb_Val->setCurrentIndex(-1); // a filled list starts with nothing chosen
    Fit_Entries();
}

void Key_Desc::BackColor(uint32_t lColor) { BackColor(Vb_Color(lColor)); }

void Key_Desc::BackColor(const QColor& lColor)
{
    back_ = lColor;
    // While the list has the focus it keeps the highlight colours; the new colour is then applied
    // when the focus leaves.
    if (!cmb_Val->hasFocus())
        Set_List_Colors(back_, Qt::black);
}

QString Key_Desc::var_txt() const { return cmb_Val->currentText(); }

int Key_Desc::Find_Entry(int32_t value) const
{
    for (int i = 0; i < cmb_Val->count(); ++i)
        if (cmb_Val->itemData(i).toInt() == value)
            return i;
    return -1;
}

void Key_Desc::Select(int index)
{
    // Choosing the entry already chosen reports it again, so a host's
    // ValChange runs at every binding.
    if (index == cmb_Val->currentIndex())
        Choice_Made(index);
    else
        cmb_Val->setCurrentIndex(index);
}

void Key_Desc::Choice_Made(int index)
{
    // An index of -1 means nothing is chosen and changes nothing.
    if (index < 0 || index >= cmb_Val->count())
        return;
    // Stored before the signal, so a slot that reads var_Raw_value finds the new value.
    var_Raw_value = To_Raw16(cmb_Val->itemData(index).toInt());
    Fit_Entries();
    emit ValChange(var_Raw_value, cmb_Val->itemText(index));
}

// True means the key is used up and the combo box does not get it, even at either end of the list.
// With nothing chosen the index is -1, so PageDown picks the first entry and PageUp does nothing.
bool Key_Desc::Handle_Key(int key)
{
    switch (key) {
    case Qt::Key_Left: emit ExitLeft(); return true;
    case Qt::Key_Right: emit ExitRight(); return true;
    case Qt::Key_Up: emit ExitUp(); return true;
    case Qt::Key_Down: emit ExitDown(); return true;
    case Qt::Key_PageUp:
        if (cmb_Val->currentIndex() > 0)
            Select(cmb_Val->currentIndex() - 1);
        return true;
    case Qt::Key_PageDown:
        if (cmb_Val->currentIndex() < cmb_Val->count() - 1)
            Select(cmb_Val->currentIndex() + 1);
        return true;
    default: return false; // the list's own keys: Home, End, initial letters
    }
}

bool Key_Desc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmb_Val) {
        switch (event->type()) {
        case QEvent::KeyPress: return Handle_Key(static_cast<QKeyEvent*>(event)->key());
        case QEvent::Wheel:
            // A wheel turned over the screen scrolls it and never changes a setting.
            event->ignore();
            // True keeps the wheel from the combo box, while the ignored event goes on to the
            // parent widget.
            return true;
        // Focus events are passed on after the recolouring, so the combo box still handles them
        // itself.
        case QEvent::FocusIn: Set_List_Colors(System_Highlight_Color(), System_Highlight_Text_Color()); break;
        case QEvent::FocusOut: Set_List_Colors(back_, Qt::black); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Key_Desc::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Lay_Out_List();
}

void Key_Desc::Lay_Out_List()
{
    // The height comes from the combo box's own hint, not from this widget. The geometry is set
    // before fitting, because the room for the text depends on the width.
    cmb_Val->setGeometry(0, 0, width(), cmb_Val->sizeHint().height());
    Fit_Entries();
}

// Does two separate jobs: it makes the open list wide enough for its longest entry, then shrinks
// the closed box's font until the chosen text fits.
void Key_Desc::Fit_Entries()
{
    QAbstractItemView* list = cmb_Val->view();
    const QFontMetricsF entry_metrics(list->font());
    double widest = 0;
    for (int i = 0; i < cmb_Val->count(); ++i)
        widest = std::max(widest, entry_metrics.horizontalAdvance(cmb_Val->itemText(i)));
    // Beside the text: the entry's margins, the list's frame and its scroll bar.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2 * list->frameWidth()
                        + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    list->setMinimumWidth(static_cast<int>(std::ceil(widest)) + margins);

    QStyleOptionComboBox option;
    option.initFrom(cmb_Val);
    const int room =
        cmb_Val->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cmb_Val).width();
    // Starts again from the list's unshrunk font each time, so a short text after a long one gets
    // its full size back.
    QFont font = list->font();
    const QString text = cmb_Val->currentText();
    constexpr double Step = 0.25;
    // From 8.25 points the size goes to 8, 7.75 and so on, and stops at 1.25 at the latest, so a
    // very narrow box cannot loop for ever.
    while (font.pointSizeF() > 1 + Step && QFontMetricsF(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - Step);
    if (cmb_Val->font() != font)
        cmb_Val->setFont(font);
}

void Key_Desc::Set_List_Colors(const QColor& back, const QColor& fore)
{
    QPalette palette = cmb_Val->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base})
        palette.setColor(role, back);
    // The disabled group is left out, so a disabled list keeps its greyed text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, fore);
    cmb_Val->setPalette(palette);
}
