#pragma once
// The message-box and file-dialog seam. The program shows real Qt dialogs;
// tests install a handler that answers from a script and records every box.
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

enum class Box_Buttons { Ok, Ok_Cancel, Abort_Retry_Ignore, Yes_No_Cancel, Yes_No, Retry_Cancel };
enum class Box_Icon { None, Critical, Question, Exclamation, Information };
enum class Box_Result { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Box_Request {
    QString Text;
    Box_Buttons Buttons = Box_Buttons::Ok;
    Box_Icon Icon = Box_Icon::None;
    QString Title; // already resolved: an untitled box is titled "Ostrevane"
};

// Shows a message box and returns the button pressed. An empty title becomes "Ostrevane".
Box_Result Message_Box(const QString& text, Box_Buttons buttons = Box_Buttons::Ok,
                       Box_Icon icon = Box_Icon::None, const QString& title = QString());
void Beep();

struct File_Dialog_Request {
    bool Save = false;
    QString Title;
    QString Filter;      // the program's form: "Text (*.txt)|*.txt|All (*.*)|*.*"
    int Filter_Index = 1; // 1-based, as the program counts
    QString Initial_Dir;
    QString File_Name;
};

// Returns the chosen path, or an empty text when the user cancelled. A save
// box asks nothing about overwriting: the program asks that itself.
QString File_Dialog(const File_Dialog_Request& request);

// The program's filter form as Qt name filters, one per description:
// "Map (*.kvt)|*.kvt|All Files (*.*)|*.*" -> {"Map (*.kvt)", "All Files (*)"}.
// The file dialog matches them whatever the case of a name, as the program's
// home system does: "*.kvt" lists "MAP1.KVT", "Ostrevane.HLP" "Ostrevane.hlp".
QStringList Qt_Name_Filters(const QString& filter);

// Handlers; an empty function restores the real dialogs.
using Message_Box_Handler = std::function<Box_Result(const Box_Request&)>;
using Beep_Handler = std::function<void()>;
using File_Dialog_Handler = std::function<QString(const File_Dialog_Request&)>;
void Set_Message_Box_Handler(Message_Box_Handler handler);
void Set_Beep_Handler(Beep_Handler handler);
void Set_File_Dialog_Handler(File_Dialog_Handler handler);

// Once the program has told its event loops to end, a box or dialog opened
// would never close: from then on each returns at once, as closed without a
// button (a file dialog as cancelled).
void Set_Dialogs_Ended(bool ended);

// The parent for real dialogs (the main window once it exists).
void Set_Dialog_Parent(QWidget* parent);
QWidget* Dialog_Parent();
