#include "transfer/frm_file_load.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "core/top_most.h"

namespace {
const QString Own_Caption = QStringLiteral("Load File ");
}

frm_File_Load& frm_File_Load::Instance()
{
    static frm_File_Load* window = new frm_File_Load(); // lives as long as the program
    return *window;
}

frm_File_Load::frm_File_Load() : Program_Window(Own_Caption, Window_Kind::Tool_Window)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    lbl_Screen = new QLabel(QStringLiteral("Engine Control Unit file Upload"), this);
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

void frm_File_Load::On_Load()
{
    Pause_Other_Forms(Own_Caption);
    if (!Is_Loaded())
        return;
    Set_Top_Most(this);
    Stopped = false;
}

void frm_File_Load::On_Unload()
{
    Enable_Keyboard_Timer();
    Resume_Paused_Form();
}

void frm_File_Load::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    const Link_Entry& link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == QLatin1String("Auto") && link.Link_Command == QLatin1String("Pause"))
        Unload(); // the broadcast's sender releases the link
}
