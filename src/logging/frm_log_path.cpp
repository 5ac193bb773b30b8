#include "logging/frm_log_path.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "core/top_most.h"
#include "core/window_registry.h"
#include "platform/clock.h"

namespace {

const QString Own_Caption = QStringLiteral("Default Logging Path");

// Between two passes of the event queue, so the wait does not spin.
constexpr int Wait_Step_Ms = 5;

} // namespace

frm_Log_Path& frm_Log_Path::Instance()
{
    static frm_Log_Path* window = new frm_Log_Path(); // lives as long as the program
    return *window;
}

frm_Log_Path::frm_Log_Path() : Program_Window(Own_Caption, Window_Kind::Tool_Window)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(Own_Caption, this);
    lbl_Screen->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_Screen, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    com_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(com_Cancel);
    layout->addLayout(buttons);
    connect(com_Cancel, &QPushButton::clicked, this, [this] { Unload(); });

    resize(420, 160);
}

void frm_Log_Path::On_Load()
{
    Pause_Other_Forms(Own_Caption);
    if (!Is_Loaded())
        return;
    Set_Top_Most(this);
    Dialog_Closed = false;
    Stopped = false;
}

void frm_Log_Path::On_Unload()
{
    Dialog_Closed = true;
    Enable_Keyboard_Timer();
    Resume_Paused_Form();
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
    else if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Pause"))
        Unload(); // the broadcast's sender releases the link
}
