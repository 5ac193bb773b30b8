/*
 * Lets the user edit one raw value with the keyboard and shows it as text. A key press is
 * translated to a Cust_Key, Apply_Value_Key works out the new raw value from rules_, and
 * Show_Value asks the host for the display value before it builds the caption. The setters just
 * fill rules_, specials_ and the unit, and the lists grow with each call. Mappings, skips and
 * alternates should be in place before Set_Bar, which applies those present at that moment.
 */
#include "controls/key_cust.h"

#include <optional>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

#include "core/debug_log.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

key_Cust::key_Cust(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    txt_Value = new QLabel(QStringLiteral("Key_Custom"), this);
    txt_Value->setFrameStyle(QFrame::Box | QFrame::Plain);
    txt_Value->setLineWidth(1);
    txt_Value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txt_Value->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8.25, true));
    // Without this the label would not paint the palette's Window colour, which Set_Colors and
    // BackColor use for the background.
    txt_Value->setAutoFillBackground(true);
    txt_Value->setAttribute(Qt::WA_TransparentForMouseEvents); // a click focuses the editor
    Set_Colors(Qt::white, Qt::black);
    Lay_Out_Label();
}

// With a pair (5, 100) and a raw value of 5 this gives 100. Unlike Map_Raw_To_Value, which answers
// -1 without a match, it falls back to the raw value itself.
int16_t key_Cust::var_Raw() const
{
    for (const auto& [raw, mapped] : rules_.Mapping)
        if (raw == var_Raw_value)
            return To_Raw16(mapped);
    return var_Raw_value;
}

void key_Cust::var_Raw(int16_t Value) { var_Raw_value = Value; }

// Value is the number of a frame cell, not the value to show. The limits go into rules_ first
// because Bind_Raw clamps to them. Keylock is left alone, so a locked editor stays locked after
// loading.
void key_Cust::Set_Bar(Frame_View frame, int16_t Value, int16_t Value_Min, int16_t Value_Max)
{
    rules_.Upper = Value_Max;
    rules_.Lower = Value_Min;
    Lay_Out_Label();
    Enabled = true;
    var_Raw_value = Bind_Raw(rules_, Frame_Cell(frame, Value));
    Show_Value();
}

void key_Cust::Enable()
{
    txt_Value->setEnabled(true);
    Keylock = false;
}

void key_Cust::Disable()
{
    // Just the label is disabled, for its grey text; the editor itself can still hold the focus
    // and raise the exit signals.
    txt_Value->setEnabled(false);
    Keylock = true;
}

// Keeps the raw value and does not go back to the default; it raises ValChange and rebuilds the
// caption, for instance after a change of mode.
void key_Cust::Reset() { Show_Value(); }

void key_Cust::Set_Neg() { rules_.Inverted = true; }

// The parameter hides the member of the same name, so the value being edited is untouched.
// Rounding gives a whole number, as the rules compare integers.
void key_Cust::Set_Skip(float var_Raw_value) { rules_.Skip.push_back(Round_To<int32_t>(var_Raw_value)); }

void key_Cust::Set_Mapping(float var_Raw_value, int32_t var_Map_Value)
{
    rules_.Mapping.emplace_back(Round_To<int32_t>(var_Raw_value), var_Map_Value);
}

void key_Cust::Set_Alternate(int32_t Value, const QString& Text, bool isShared)
{
    rules_.Alternates.push_back({Value, Text, isShared});
}

// Value is compared with the raw value, not with the display value the host computes.
void key_Cust::Set_Special(float Value, const QString& Text)
{
    specials_.push_back({Round_To<int32_t>(Value), Text, false});
}

void key_Cust::Set_Extention(const QString& Value) { unit_ = Value; }

void key_Cust::Set_Value(float Value) { var_Val = Value; }

void key_Cust::Set_Default(int32_t Value)
{
    default_value_ = Value;
    has_default_ = true;
}

void key_Cust::Show_Alternate()
{
    // The mode must be switched first, because Adjust_To_Mode reads it to decide where the raw
    // value may stay.
    rules_.Alternate_Mode = true;
    var_Raw_value = Adjust_To_Mode(rules_, var_Raw_value);
}

void key_Cust::Hide_Alternate()
{
    rules_.Alternate_Mode = false;
    var_Raw_value = Adjust_To_Mode(rules_, var_Raw_value);
}

void key_Cust::BackColor(uint32_t lColor) { BackColor(Vb_Color(lColor)); }

void key_Cust::BackColor(const QColor& lColor)
{
    QPalette palette = txt_Value->palette();
    palette.setColor(QPalette::Window, lColor);
    txt_Value->setPalette(palette);
}

QString key_Cust::var_txt() const { return txt_Value->text(); }

// The order matters: the host's slot writes var_Val while the signal is being raised, and the
// caption reads it right after. This needs a direct connection; a queued one would leave the
// previous number in the caption.
void key_Cust::Show_Value()
{
    emit ValChange(); // the host sets var_Val from the raw value here
    txt_Value->setText(Cust_Caption(rules_, specials_, var_Raw_value, var_Val, unit_));
}

void key_Cust::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: emit ExitLeft(); return;
    case Qt::Key_Right: emit ExitRight(); return;
    case Qt::Key_Up: emit ExitUp(); return;
    case Qt::Key_Down: emit ExitDown(); return;
    default: break;
    }
    // Checked after the arrows, so the focus can still leave a locked editor.
    if (Keylock) {
        event->ignore();
        return;
    }
    std::optional<Cust_Key> key;
    switch (event->key()) {
    case Qt::Key_PageUp: key = Cust_Key::Page_Up; break;
    case Qt::Key_PageDown: key = Cust_Key::Page_Down; break;
    case Qt::Key_Insert: key = Cust_Key::Insert; break;
    case Qt::Key_Delete: key = Cust_Key::Delete; break;
    case Qt::Key_End: key = Cust_Key::End; break;
    case Qt::Key_Home: key = Cust_Key::Home; break;
    default: break;
    }
    if (key) {
        const Cust_Step step = Apply_Value_Key(rules_, var_Raw_value, *key);
        var_Raw_value = step.Raw;
        if (step.Log_Line)
            Debug_Log(static_cast<long long>(step.Raw));
    }
    // Also reached when the raw value did not change, as with PageUp at the top or a key that is
    // no value key, so ValChange does not prove a change.
    Show_Value();
    if (!key)
        event->ignore(); // the host's own keys still reach it
}

void key_Cust::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Set_Colors(System_Highlight_Color(), System_Highlight_Text_Color());
}

void key_Cust::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Set_Colors(Qt::white, Qt::black);
}

void key_Cust::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Lay_Out_Label();
}

void key_Cust::Lay_Out_Label() { txt_Value->setGeometry(contentsRect()); }

void key_Cust::Set_Colors(const QColor& back, const QColor& fore)
{
    QPalette palette = txt_Value->palette();
    palette.setColor(QPalette::Window, back);
    // A disabled label keeps its greyed text.
    palette.setColor(QPalette::Active, QPalette::WindowText, fore);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, fore);
    txt_Value->setPalette(palette);
}
