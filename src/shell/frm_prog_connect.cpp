#include "shell/frm_prog_connect.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include "controls/cnt_pro.h"
#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/picture_store.h"
#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"

namespace {

const QString Own_Caption = QStringLiteral("Connecting...");

// 5865 x 2220 twips.
constexpr int Window_Width = 391;
constexpr int Window_Height = 148;
constexpr int Top_Twips = 400;

// The longest the window waits for the window system to map it.
constexpr int Expose_Wait_Ms = 100;

QLabel* New_Label(QWidget* parent, const QString& text, const QFont& font, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setGeometry(geometry);
    return label;
}

} // namespace

frm_Prog_Connect& frm_Prog_Connect::Instance()
{
    static frm_Prog_Connect* window = new frm_Prog_Connect(); // lives as long as the program
    return *window;
}

frm_Prog_Connect::frm_Prog_Connect() : Program_Window(Own_Caption, Window_Kind::Tool_Window)
{
    setFixedSize(Window_Width, Window_Height);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const QFont plain = Vb_Font(QStringLiteral("MS Sans Serif"), 8.25);
    const QFont bold = Vb_Font(QStringLiteral("MS Sans Serif"), 8.25, true);

    lbl_prog_title = New_Label(this, QString(), plain, QRect(8, 4, 10, 14));

    Pic = new Picture_Box(this);
    Pic->move(8, 22);
    Pic->Set_Back_Color(Qt::white);
    Pic->Set_Auto_Size(true);
    Pic->Set_Picture(Stored_Picture(Picture_Id::pic_Scan_1));

    Label1 = New_Label(this, QStringLiteral("Connecting to Control Unit..."),
                       Vb_Font(QStringLiteral("Arial"), 9.75, true), QRect(40, 24, 340, 18));

    pic_Frame = new Picture_Box(this);
    pic_Frame->Set_Border(true);
    pic_Frame->Set_Back_Color(Qt::white);
    pic_Frame->setGeometry(6, 50, Window_Width - 12, Window_Height - 56);

    Label2 = New_Label(pic_Frame,
                       QStringLiteral("Serial activity was detected on one of your communication ports and is "
                                      "being scanned for the correct Baud settings."),
                       plain, QRect(8, 6, 360, 28));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbl_Caption = New_Label(pic_Frame, QString(), bold, QRect(8, 38, 360, 16));

    Pro = new cnt_Pro(pic_Frame);
    Pro->setGeometry(8, 58, 360, 22);
}

void frm_Prog_Connect::On_Load()
{
    // Each opening starts from the window's own caption and an empty step text.
    Set_Caption(Own_Caption);
    lbl_Caption->clear();

    // A tool window of the main window, kept on top, with a title bar and no
    // window buttons at all: no minimise, no maximise, no close, no system menu.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    Pause_Other_Forms(Own_Caption);
    if (!Is_Loaded())
        return;

    lbl_prog_title->setText(QStringLiteral("Zelt(Version 1.0)"));
    lbl_prog_title->adjustSize();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screen_width = screen ? screen->geometry().width() : Window_Width;
    const int left = Round_To<int>((screen_width - Window_Width) / 2.0);
    move(left, Round_To<int>(Twips_To_Pixels(Top_Twips)));

    Pro->Set_Color(Vb_Rgb(150, 150, 170));
}

void frm_Prog_Connect::closeEvent(QCloseEvent* event)
{
    // No close button, no system menu: Alt+F4 or a window manager's own close
    // must not take the window away in the middle of a scan either.
    event->ignore();
}

void frm_Prog_Connect::Show_At_Once()
{
    Show_Window();
    // The scan holds the user-interface thread, and a window the window system
    // has not mapped yet takes no repaint. Let only window-system events in
    // (no input, no timers, no port notifications) until it is mapped. On a
    // second showing the platform window may still read as exposed while the
    // widget waits for its expose event, so both are waited for.
    QElapsedTimer waited;
    waited.start();
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                       QEventLoop::X11ExcludeTimers;
    const auto mapped = [this] {
        return windowHandle() && windowHandle()->isExposed() && testAttribute(Qt::WA_Mapped);
    };
    while (Is_Loaded() && isVisible() && !mapped() && waited.elapsed() < Expose_Wait_Ms)
        QCoreApplication::processEvents(flags);
}

void frm_Prog_Connect::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    if (slot < 0 || slot >= Link_Slot_Count)
        return;
    // A copy: acting may take and release links of its own.
    const Link_Entry link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source != QLatin1String("Main"))
        return; // broadcasts are released by their sender

    if (link.Link_Command == QLatin1String("Start")) {
        Show_At_Once();
        Set_Caption(link.Link_Caption);
        Repaint_Now(this);
        Pro->Set_Max(Round_To<int32_t>(link.Link_Max));
        int32_t empty = 0;
        Pro->Set_Value(empty);
        lbl_Caption->setText(link.Link_Text);
        Repaint_Now(lbl_Caption);
        DeActivate_Link();
    } else if (link.Link_Command == QLatin1String("INSPATA")) {
        lbl_Caption->setText(link.Link_Text);
        Repaint_Now(lbl_Caption);
        DeActivate_Link();
    } else if (link.Link_Command == QLatin1String("Update")) {
        int32_t value = Round_To<int32_t>(link.Link_Value);
        Pro->Set_Value(value);
        DeActivate_Link();
    } else if (link.Link_Command == QLatin1String("Hide")) {
        Set_Caption(link.Link_Caption);
        int32_t full = Pro->Max;
        Pro->Set_Value(full);
        lbl_Caption->setText(link.Link_Text);
        Repaint_Now(lbl_Caption);
        Unload();
        Yield_Events();
        Sleep_Ms(100);
        DeActivate_Link();
    }
}
