#include "logging/frm_log_path.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/path_helpers.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "core/top_most.h"
#include "logging/log_path_setting.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/vb_color.h"

namespace {

const QString Own_Caption = QStringLiteral("Default Logging Path");
const QString Extension = QStringLiteral(".osl");

// Between two passes of the event queue, so the wait does not spin.
constexpr int Wait_Step_Ms = 5;

File_Dialog_Values Log_Path_Values()
{
    File_Dialog_Values values;
    values.Caption = Own_Caption;
    values.Action_Name = QStringLiteral("com_Save");
    values.Action_Caption = QStringLiteral("&Set as path");
    values.Action_Bold = true;
    values.Save_Box = true;
    values.Heading = Own_Caption;
    values.Band_Text = QStringLiteral("Specifying the default logging path of Ostrevane.");
    values.Band_Colour = Vb_Rgb(128, 0, 0);
    values.Help_Above_List =
        QStringLiteral("Enter the path of the target file to wich you want to save your programs Logging Data.");
    values.Help_Beside_Browse =
        QStringLiteral("Select your program's the default Logging file by using the Browse function.");
    values.Recent_List = false;
    values.Close_Button = true;
    values.Action_Without_Path = true; // an empty box is told it is invalid
    return values;
}

void Make_Bold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

} // namespace

QString Log_Path_Value(const QString& path)
{
    return path.right(Extension.size()).toLower() == Extension ? path : path + Extension;
}

frm_Log_Path& frm_Log_Path::Instance()
{
    static frm_Log_Path* window = new frm_Log_Path(); // lives as long as the program
    return *window;
}

frm_Log_Path::frm_Log_Path() : File_Dialog_Frame(Log_Path_Values())
{
    txt_Path = cmb_Recent;
    txt_Path->setObjectName(QStringLiteral("txt_Path"));
    com_Save = com_Action;
    // No colour of its own: the usual button face.
    com_Save->setAutoFillBackground(false);
    com_Save->setPalette(com_Cancel->palette());
    Make_Bold(com_Browse);
    if (auto* band = findChild<QLabel*>(QStringLiteral("lbl_Band")))
        Make_Bold(band);
    // The window's focus goes to the path box.
    setFocusProxy(txt_Path);
    setFixedSize(480, 250);
}

void frm_Log_Path::On_Load()
{
    File_Dialog_Frame::On_Load();
    if (!Is_Loaded())
        return; // pausing the others closed it again
    Show_Default_Log_Path();
    Dialog_Closed = false;
    txt_Path->setFocus();
}

void frm_Log_Path::On_Unload()
{
    Dialog_Closed = true;
    File_Dialog_Frame::On_Unload();
}

void frm_Log_Path::Show_Default_Log_Path()
{
    txt_Path->setText(Get_Log_Path());
    com_Save->setEnabled(!txt_Path->text().isEmpty());
}

bool frm_Log_Path::Save_Default_Log_Path(const QString& path)
{
    const Setting_Save result = Set_Log_Path(Log_Path_Value(path));
    if (!result) {
        Set_Not_Top_Most(this);
        Report_Setting_Not_Saved(result);
        if (Is_Loaded())
            Set_Top_Most(this);
    }
    return static_cast<bool>(result);
}

Browse_Values frm_Log_Path::Browse_Settings() const
{
    // No initial folder: the file box starts where it likes.
    return {QString(), QStringLiteral("Ostrevane Logfile (*.osl)|*.osl"), QStringLiteral("Default Ostrevane Logfile.")};
}

void frm_Log_Path::Run_Action()
{
    const QString path = Path_Text();
    if (!Make_Path(path)) {
        Tell(QStringLiteral("The Path ") + path + QStringLiteral(" is invalid."));
        return;
    }
    // A value the store refused was told to the user: the old one stays, and so does the dialog.
    if (!Save_Default_Log_Path(path))
        return;
    Set_Not_Top_Most(this);
    Unload();
}

bool frm_Log_Path::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txt_Path && event->type() == QEvent::MouseButtonDblClick) {
        Start_Action();
        return true;
    }
    return File_Dialog_Frame::eventFilter(watched, event);
}

void frm_Log_Path::Wait_Until_Closed()
{
    // The program keeps running meanwhile (frames, timers, this dialog's
    // buttons); only the opener is held. Should the program end meanwhile,
    // the dialog closes with it, so the wait cannot outlive the main window.
    const auto program_ending = [] {
        return Shutdown_Requested() || !Shell_Registered();
    };
    while (!Dialog_Closed && !program_ending()) {
        Yield_Events();
        if (!Dialog_Closed)
            Sleep_Ms(Wait_Step_Ms);
    }
    if (!Dialog_Closed)
        Unload();
    // Every link taken during the wait is released by now: the newest is the opener's.
    Clear_Link(Get_Current_Link());
}

void frm_Log_Path::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: the wait takes and releases links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Main") && link.Link_Command == QLatin1String("Start"))
        Wait_Until_Closed();
    else
        File_Dialog_Frame::Process_Link_Data(); // "Auto"/"Pause" closes it
}
