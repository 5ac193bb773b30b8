// The log viewer's six command buttons: their looks, and what each starts.
// Pointer and Zoom+ arm a graph mode and keep their pressed look while it
// is armed; the other four act when the mouse button comes up.
#include <QListWidget>

#include "core/path_helpers.h"
#include "logging/frm_log.h"
#include "logging/log_command_button.h"
#include "logging/log_graph_view.h"

// Each lambda holds its own copy of the button pointer. With the viewer as context object, Qt
// drops the connections when the viewer is destroyed.
void frm_Log::Connect_Buttons()
{
    for (Log_Command_Button* button : Command_Buttons()) {
        connect(button, &Log_Command_Button::Mouse_Down, this, [this, button] { Button_Down(button); });
        connect(button, &Log_Command_Button::Mouse_Up, this, [this, button] { Button_Up(button); });
        connect(button, &Log_Command_Button::Double_Clicked, this, [this, button] { Button_Double_Click(button); });
        connect(button, &Log_Command_Button::Focus_Gained, this, [this, button] { Button_Focus_Gained(button); });
        connect(button, &Log_Command_Button::Focus_Lost, this, [this, button] { Button_Focus_Lost(button); });
        connect(button, &Log_Command_Button::Key_Down, this, [this, button](int key) { Button_Key_Down(button, key); });
    }
}

// False for the four buttons that have no mode.
bool frm_Log::Armed(const Log_Command_Button* button) const
{
    return (button == pic_Cursor && Read_Cursor_Mode) || (button == pic_ZoomIn && Zoom_In_Mode);
}

// The suppression works once: a press sets it, so that the next focus gain does not paint Hover
// over the pressed look, and that gain clears it again.
void frm_Log::Button_Focus_Gained(Log_Command_Button* button)
{
    if (!hover_suppressed_)
        button->Set_Look(Command_Look::Hover);
    hover_suppressed_ = false;
}

void frm_Log::Button_Focus_Lost(Log_Command_Button* button)
{
    // An armed button goes back to Pressed, not Normal, so the mode stays visible while the focus
    // is elsewhere.
    button->Set_Look(Armed(button) ? Command_Look::Pressed : Command_Look::Normal);
}

// The two references must name different flags, as the second is cleared last. With Zoom+ armed,
// pressing Pointer sets Read_Cursor_Mode, gives pic_ZoomIn its normal look and clears
// Zoom_In_Mode; a second press leaves both modes off.
void frm_Log::Toggle_Mode(bool& mode, Log_Command_Button* own, bool& other_mode, Log_Command_Button* other)
{
    // While a redraw is pending neither mode can be switched, and the button's look stays as it
    // is.
    if (Draw_Pending)
        return;
    mode = !mode;
    own->Set_Look(mode ? Command_Look::Pressed : Command_Look::Normal);
    if (mode)
        other->Set_Look(Command_Look::Normal);
    Pic_Graph->Hide_Cursor();
    hover_suppressed_ = true;
    other_mode = false;
}

void frm_Log::Button_Down(Log_Command_Button* button)
{
    if (button == pic_Cursor) {
        Toggle_Mode(Read_Cursor_Mode, pic_Cursor, Zoom_In_Mode, pic_ZoomIn);
        return;
    }
    if (button == pic_ZoomIn) {
        Toggle_Mode(Zoom_In_Mode, pic_ZoomIn, Read_Cursor_Mode, pic_Cursor);
        return;
    }
    button->Set_Look(Command_Look::Pressed);
    // The press only disarms both modes; the zoom level changes on release, in Button_Up.
    if (button == pic_ZoomOut) {
        if (!Draw_Pending) {
            Pic_Graph->Hide_Cursor();
            hover_suppressed_ = true;
            Read_Cursor_Mode = false;
            Zoom_In_Mode = false;
        }
        return;
    }
    hover_suppressed_ = true;
}

void frm_Log::Button_Up(Log_Command_Button* button)
{
    // These two have already toggled on the press; acting here as well would need a second meaning
    // for one click.
    if (button == pic_Cursor || button == pic_ZoomIn)
        return;
    if (button == pic_ZoomOut) {
        // The press has disarmed both modes, so their buttons go back to normal along with this
        // one.
        pic_ZoomOut->Set_Look(Command_Look::Normal);
        pic_ZoomIn->Set_Look(Command_Look::Normal);
        pic_Cursor->Set_Look(Command_Look::Normal);
        if (!Draw_Pending)
            Zoom_Out_Level();
        return;
    }
    button->Set_Look(Command_Look::Normal);
    if (button == Pic_Load)
        Load_Command();
    else if (button == pic_Save)
        Save_Command();
    else if (button == pic_Go)
        Draw_Graph();
}

// A cancelled dialog gives an empty path, which Load_Log_File turns down without a message.
void frm_Log::Load_Command()
{
    // A failed load tells why and leaves the log shown in place.
    Load_Log_File(Get_Load_File_Name());
}

void frm_Log::Save_Command() { Save_Log_File(Get_Save_File_Name()); }

// Qt delivers the second press of a double click as a separate event. Passing it to Button_Down
// makes two quick clicks on Pointer or Zoom+ toggle twice.
void frm_Log::Button_Double_Click(Log_Command_Button* button)
{
    if (button == pic_Save || button == pic_Go)
        button->Set_Look(Command_Look::Pressed);
    else
        Button_Down(button);
}

void frm_Log::Button_Key_Down(Log_Command_Button* button, int key)
{
    // Each button is triggered through the handler in which it acts: the two mode buttons on the
    // press, the others on the release.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (button == pic_Cursor || button == pic_ZoomIn)
            Button_Down(button);
        else
            Button_Up(button);
        // The action may have closed the viewer.
        if (!Is_Loaded())
            return;
    }
    // Reached for every key. The suppression is lifted first, or the call below would use it up
    // and show no hover look.
    hover_suppressed_ = false;
    if (button != pic_Go)
        Button_Focus_Gained(button);
    if (button == pic_Cursor || button == pic_ZoomIn || button == pic_ZoomOut || button == pic_Go)
        button->setFocus(Qt::OtherFocusReason);
}
