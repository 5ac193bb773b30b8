#include "support/dialog_script.h"

#include <QApplication>
#include <QWidget>

namespace {

Dialog_Script* active_script = nullptr;
Dialog_Script* default_script = nullptr;

Box_Result First_Button(Box_Buttons buttons)
{
    switch (buttons) {
    case Box_Buttons::Ok:
    case Box_Buttons::Ok_Cancel: return Box_Result::Ok;
    case Box_Buttons::Abort_Retry_Ignore: return Box_Result::Abort;
    case Box_Buttons::Yes_No_Cancel:
    case Box_Buttons::Yes_No: return Box_Result::Yes;
    case Box_Buttons::Retry_Cancel: return Box_Result::Retry;
    }
    return Box_Result::Ok;
}

// The seam's handlers answer through whichever script is on top. They are
// made in the constructor, where a lambda may reach the private answers.
Message_Box_Handler box_dispatch;
File_Dialog_Handler file_dispatch;
Beep_Handler beep_dispatch;

void Install_Dispatch()
{
    Set_Message_Box_Handler(box_dispatch);
    Set_File_Dialog_Handler(file_dispatch);
    Set_Beep_Handler(beep_dispatch);
}

} // namespace

Dialog_Script::Dialog_Script()
    : previous_(active_script)
{
    active_script = this;
    if (!box_dispatch) {
        box_dispatch = [](const Box_Request& request) {
            return active_script ? active_script->On_Box(request) : First_Button(request.Buttons);
        };
        file_dispatch = [](const File_Dialog_Request& request) {
            return active_script ? active_script->On_File(request) : QString();
        };
        beep_dispatch = [] {
            if (active_script)
                ++active_script->beeps_;
        };
    }
    Install_Dispatch();
}

Dialog_Script::~Dialog_Script()
{
    if (active_script == this) {
        active_script = previous_;
    } else {
        // Destroyed out of order: unlink from the middle of the stack.
        for (Dialog_Script* script = active_script; script; script = script->previous_) {
            if (script->previous_ == this) {
                script->previous_ = previous_;
                break;
            }
        }
    }
    if (default_script == this)
        default_script = nullptr;
    if (!active_script) {
        Set_Message_Box_Handler({});
        Set_File_Dialog_Handler({});
        Set_Beep_Handler({});
    }
}

void Dialog_Script::Answer(Box_Result result) { answers_.push_back(result); }

void Dialog_Script::Answer_File(const QString& path) { file_answers_.push_back(path); }

std::string Dialog_Script::Box_Texts() const
{
    std::string texts;
    for (const Box_Request& box : boxes_)
        texts += box.Title.toStdString() + ": " + box.Text.toStdString() + " | ";
    return texts;
}

void Dialog_Script::Clear()
{
    answers_.clear();
    file_answers_.clear();
    boxes_.clear();
    file_dialogs_.clear();
    beeps_ = 0;
}

namespace {

// A real box or file dialog takes the keyboard while it is open, and the
// window system hands it to the box's parent when it closes: the scripted
// ones leave the keyboard there too, for the program to take back.
void Leave_Keys_With_Box_Parent()
{
    QWidget* parent = Dialog_Parent();
    if (!parent || !parent->isVisible() || !QApplication::activeWindow())
        return;
    QApplication::setActiveWindow(parent->window());
    parent->window()->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

Box_Result Dialog_Script::On_Box(const Box_Request& request)
{
    boxes_.push_back(request);
    if (box_action_) {
        const std::function<void()> action = std::move(box_action_);
        box_action_ = nullptr;
        action();
    }
    Leave_Keys_With_Box_Parent();
    if (answers_.empty())
        return First_Button(request.Buttons);
    const Box_Result result = answers_.front();
    answers_.pop_front();
    return result;
}

QString Dialog_Script::On_File(const File_Dialog_Request& request)
{
    Leave_Keys_With_Box_Parent();
    file_dialogs_.push_back(request);
    if (file_answers_.empty())
        return QString();
    QString path = file_answers_.front();
    file_answers_.pop_front();
    return path;
}

void Dialog_Script::Install_Default()
{
    // Also puts the handlers back after a test that showed the real dialogs.
    if (!default_script) {
        Dialog_Script* const top = active_script;
        default_script = new Dialog_Script;
        if (top) {
            // Scripts already made stay above the default one.
            active_script = top;
            Dialog_Script* bottom = top;
            while (bottom->previous_ && bottom->previous_ != default_script)
                bottom = bottom->previous_;
            bottom->previous_ = default_script;
            default_script->previous_ = nullptr;
        }
    }
    Install_Dispatch();
}

void Dialog_Script::Remove_Default()
{
    delete default_script;
    default_script = nullptr;
}
