#include "transfer/transfer_window.h"

#include <algorithm>
#include <ctime>

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>

#include "controls/cnt_pro.h"
#include "core/link_table.h"
#include "core/shell_services.h"
#include "core/shutdown.h"
#include "core/top_most.h"
#include "ecu/bulk_end.h"
#include "ecu/connection.h"
#include "ecu/cut_read.h"
#include "ecu/deadline.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "platform/comm_port.h"
#include "platform/dialogs.h"
#include "platform/fitted_text.h"
#include "platform/numeric.h"
#include "platform/screen_pace.h"
#include "platform/vb_font.h"

namespace {

constexpr int Twips = 15;
constexpr int Width_Twips = 6705;
// A line counts as quiet once no byte came for this long: longer than the
// gap between two bytes of a frame at the slowest speed.
constexpr int Quiet_Line_Ms = 30;
// The most a drain may take: an ECU that never stops streaming.
constexpr int Drain_Limit_Ms = 1500;
// The watchdog ends a silent transfer online; where none watches, a line
// silent this long ends it too.
constexpr int Silence_Limit_Ms = 10000;
// Longer than a byte takes on the wire at the slowest speed (0.5 ms).
constexpr int T_Leaves_Adapter_Ms = 2;
// How often the event queue is served while the exchange runs.
constexpr int Serve_Every_Ms = 15;
// The ECU answers each byte of the data phase within a few milliseconds; a
// question still unanswered after this long was lost, or its answer was.
// Several in a row stay well inside the watchdog's time.
constexpr int Answer_Wait_Ms = 300;
// Questions unanswered in a row before the ECU counts as no longer answering.
constexpr int Most_Missing_In_Row = 3;

double Thread_Cpu_Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

QRect Pixels(const QRect& twips)
{
    return QRect(twips.x() / Twips, twips.y() / Twips, twips.width() / Twips, twips.height() / Twips);
}

QLabel* Make_Label(QWidget* parent, const QRect& twips, bool bold)
{
    auto* label = new QLabel(parent);
    label->setGeometry(Pixels(twips));
    label->setFont(Vb_Font(bold ? QStringLiteral("MS Sans Serif") : QStringLiteral("Arial"), 8.25, bold));
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

const Transfer_Window::Layout Transfer_Window::Write_Layout{
    {-60, 630, 6915, 1545}, {600, 600, 5685, 285}, {120, 120, 5895, 405}, {6120, 120, 585, 405},
    {525, 60, 600, 600},    {1245, 360, 4215, 285}, {1170, 180, 1230, 195}};
const Transfer_Window::Layout Transfer_Window::Read_Layout{
    {0, 570, 6915, 1545}, {600, 720, 5685, 285},  {120, 120, 5895, 405}, {6000, 120, 675, 405},
    {585, 0, 600, 600},   {1305, 300, 4215, 285}, {1230, 120, 1530, 195}};
const Transfer_Window::Layout Transfer_Window::Upload_Layout{
    {0, 570, 6915, 1545}, {480, 720, 5775, 255},  {360, 120, 5895, 405}, {6000, 120, 675, 405},
    {585, 0, 600, 600},   {1305, 300, 4215, 285}, {1230, 120, 1530, 195}};

Transfer_Window::Transfer_Window(const Look& look) : Program_Window(look.Caption, Window_Kind::Tool_Window), look_(look)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Width_Twips / Twips, look.Height_Twips / Twips);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    const Layout& at = look.Places;
    pic_Pro = new QWidget(this);
    pic_Pro->setGeometry(Pixels(at.Pic_Pro));
    pic_Pro->hide();
    Pro = new cnt_Pro(pic_Pro);
    Pro->setGeometry(Pixels(at.Pro));
    Label1 = Make_Label(pic_Pro, at.Label1, true);
    lbl_Pro_Val = Make_Label(pic_Pro, at.Pro_Val, true);
    // The caption stops short of the percentage beside it.
    if (lbl_Pro_Val->x() > Label1->x())
        Label1->resize(std::min(Label1->width(), lbl_Pro_Val->x() - Label1->x()), Label1->height());
    Set_Fitted_Font_Size(Label1, 8.25);
    lbl_Pro_Val->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette blue = lbl_Pro_Val->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 64));
    blue.setColor(QPalette::Window, Qt::white);
    lbl_Pro_Val->setPalette(blue);
    // Opaque on the white ground it stands on: the percentage is repainted at
    // each step of a read, and alone it repaints without what lies beneath.
    lbl_Pro_Val->setAttribute(Qt::WA_TranslucentBackground, false);
    lbl_Pro_Val->setAttribute(Qt::WA_NoSystemBackground, false); // set along with translucency
    lbl_Pro_Val->setAutoFillBackground(true);
    Image1 = Make_Label(this, at.Image1, false);
    Label6 = Make_Label(this, at.Label6, true);
    Set_Fitted_Font_Size(Label6, 8.25);
    Set_Fitted_Text(Label6, look.Fixed_Text);
    lbl_prog_title = Make_Label(this, at.Title, false);
}

void Transfer_Window::On_Load()
{
    lbl_prog_title->setText(QStringLiteral("Zelt(Version 1.0)"));
    lbl_prog_title->adjustSize();
}

void Transfer_Window::closeEvent(QCloseEvent* event)
{
    if (running_) {
        event->ignore();
        return;
    }
    Program_Window::closeEvent(event);
}

int32_t Transfer_Window::Percent(int32_t count, int32_t length)
{
    return Round_To<int32_t>(100.0 / static_cast<double>(length) * static_cast<double>(count));
}

void Transfer_Window::Process_Link_Data()
{
    const int slot = Get_Current_Link();
    const Link_Entry& link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source != look_.Source || link.Link_Command != QStringLiteral("Start"))
        return;
    Shell().Disable_all_Menus();
    Transfer_File = link.Link_File;
    Clear_Link(slot);
    Disable_Keyboard_Timer(); // no key command while the line is held

    Load();
    Centre_Over_Main_Window(this);
    Show_Window();
    Shell().Enable_Main_Window(false);
    Set_Top_Most(this);

    Show_Caption(QString());
    last_outcome_ = Outcome::None;
    running_ = true;
    const Outcome outcome = Run_Transfer();
    running_ = false;
    last_outcome_ = outcome;
    Data_Phase = false;
    exchange_ = false;
    // After a lost connection the menus stay as the watchdog left them.
    if (outcome != Outcome::Interrupted)
        Shell().Enable_all_Menus();

    Set_Not_Top_Most(this);
    Shell().Enable_Main_Window(true);
    Enable_Keyboard_Timer();
    Unload();
}

void Transfer_Window::Set_Progress_Max(int32_t max) { Pro->Set_Max(max); }

void Transfer_Window::Set_Progress(int32_t value)
{
    if (value == Shown_Percent && value != 0)
        return;
    lbl_Pro_Val->setText(QString::number(value) + QStringLiteral("%"));
    Repaint_Now(lbl_Pro_Val);
    Pro->Set_Value(value);
    Shown_Percent = static_cast<int16_t>(value);
}

void Transfer_Window::Show_Progress()
{
    lbl_Pro_Val->setVisible(true);
    Pro->setVisible(true);
    Pro->Set_Color(QColor((look_.Bar_Rgb >> 16) & 0xFF, (look_.Bar_Rgb >> 8) & 0xFF, look_.Bar_Rgb & 0xFF));
    pic_Pro->setVisible(true);
    Repaint_Now(this);
}

void Transfer_Window::Hide_Progress()
{
    Pro->setVisible(false);
    pic_Pro->setVisible(false);
}

void Transfer_Window::Start_Progress()
{
    Set_Progress_Max(100);
    Set_Progress(0);
    Show_Progress();
}

Transfer_Window::Outcome Transfer_Window::Take_Port(const QString& left_if_ended)
{
    // A Disconnect or a loss served while the ECU's frames were awaited: the
    // port stays as the end of the connection left it.
    if (Connection.Connection_State != State_Connected || End_Requested()) {
        Interrupt(left_if_ended);
        return Outcome::Interrupted;
    }
    const bool serial_line = !Serial.End;
    taken_port_ = serial_line ? PORT().CommPort() : 0;
    taken_device_ = serial_line ? PORT().Device_Path() : std::string();
    taken_settings_ = serial_line ? PORT().Settings() : std::string();
    QString why;
    Own_End = Take_Bulk_End(&why);
    if (!Own_End) {
        Fail(QStringLiteral("The serial port could not be opened for the transfer: %1.").arg(why), true);
        return Outcome::Failed;
    }
    connect(Own_End, &Ecu_Port::Data_Arrived, this, &Transfer_Window::On_Receive, Qt::UniqueConnection);
    Shell().NoComm_Status_Reset();
    return Outcome::None;
}

bool Transfer_Window::Send_Own(const std::string& bytes) { return Own_End && Own_End->Output(bytes); }

void Transfer_Window::Clear_Own_Input()
{
    if (Own_End)
        Own_End->Clear_Input();
}

bool Transfer_Window::Wait_For_Quiet_Line()
{
    // Frames the ECU sent before it took the command may still be on their
    // way (or held back by a full buffer): the data phase starts only once
    // the line has fallen quiet, or they would be taken for data.
    if (!Own_End)
        return false;
    const Deadline limit = Deadline::In(Drain_Limit_Ms);
    Deadline quiet = Deadline::In(Quiet_Line_Ms);
    while (!limit.Passed() && Own_End->Is_Open() && !End_Requested()) {
        if (Own_End->Clear_Input() > 0)
            quiet = Deadline::In(Quiet_Line_Ms);
        else if (quiet.Passed())
            return true;
        Own_End->Wait_For_Input(5);
    }
    return false; // the frames never stopped: the ECU did not take the command
}

bool Transfer_Window::Wait_For_Char(char wanted, Deadline until)
{
    if (!Own_End)
        return false;
    bool seen = false; // the wanted character came and nothing after it yet
    Deadline quiet = Deadline::In(Quiet_Line_Ms);
    for (;;) {
        // A frame may hold the wanted byte as a value: it counts only as the
        // last byte before the line falls quiet (the ECU stops its frames and
        // answers). A line that never falls silent still ends the wait in time.
        for (int n = Own_End->Bytes_Waiting(); n > 0; --n) {
            seen = Own_End->Input(1) == std::string(1, wanted);
            quiet = Deadline::In(Quiet_Line_Ms);
        }
        if (seen && quiet.Passed())
            return true;
        if (until.Passed() || !Own_End->Is_Open() || End_Requested())
            return false;
        Own_End->Wait_For_Input(static_cast<int>(std::min<int64_t>(until.Left_Ms(), 20)));
    }
}

void Transfer_Window::Show_Caption(const QString& caption)
{
    // The caption is asked for at each serving of the event queue and each
    // receive event; the path is measured again only when it changed.
    if (caption == caption_ && !caption.isEmpty() && caption_room_ == Label1->contentsRect().size()
        && caption_font_ == Label1->font())
        return;
    caption_ = caption;
    // The path loses folders from its middle, never its file name, and the
    // chip after it stays whole; what is still too long is drawn smaller.
    QString shown = caption;
    if (caption.startsWith(Transfer_File) && !Transfer_File.isEmpty()) {
        const QString rest = caption.mid(Transfer_File.size());
        const QFontMetricsF metrics(Label1->font());
        shown = Shortened_Path(Transfer_File, metrics, Label1->contentsRect().width() - metrics.horizontalAdvance(rest))
                + rest;
    }
    Set_Fitted_Text(Label1, shown);
    caption_room_ = Label1->contentsRect().size();
    caption_font_ = Label1->font();
}

void Transfer_Window::On_Receive()
{
    Show_Caption(Progress_Caption());
    Take_Data();
}

void Transfer_Window::Take_Data(int most)
{
    if (!Data_Phase || !Own_End)
        return;
    // One character per step; the ECU sends the next only after our answer,
    // so more than one waits only when it did not keep to the pace.
    for (int taken = 0; Data_Phase && taken < most; ++taken) {
        // More waiting than was asked for: the ECU is not answering (its
        // frames after its last answer are no longer the exchange's).
        if (exchange_ && answers_ + 1 < expected_answers_ && Own_End->Holds(static_cast<int>(asked_ - answers_) + 1)) {
            Set_Fault(Line_Fault::Unasked);
            break;
        }
        const std::string read = Own_End->Input(1);
        if (read.empty())
            break;
        Shell().NoComm_Status_Reset();
        received_ = true;
        last_byte_ms_ = Now_Monotonic_Ms();
        ++answers_;
        missing_in_row_ = 0;
        ++Byte_Count;
        if (Byte_Count > Length())
            break; // the transfer is complete: nothing more is taken
        Data_Step(static_cast<uint8_t>(read[0]));
    }
}

bool Transfer_Window::Line_Cut()
{
    if (End_Requested())
        return true;
    if (Own_End && Own_End->Is_Open())
        return false;
    Shell().tmr_Status_Timer();
    return true;
}

Transfer_Window::Outcome Transfer_Window::Transfer_Loop(const std::function<bool()>& complete)
{
    last_byte_ms_ = Now_Monotonic_Ms();
    const int64_t exchange_start_ms = last_byte_ms_;
    const double cpu_at_start = Thread_Cpu_Seconds();
    int64_t served_at = 0;
    for (;;) {
        // The exchange runs here, waiting on the line itself: a trip through
        // the event queue per byte would cost more than the byte's wire time.
        // The queue is still served often enough for the progress display
        // and for the watchdog, which ends a transfer whose line went silent.
        const int64_t wait_start_ms = Now_Monotonic_Ms();
        const bool came = Own_End && Own_End->Wait_For_Input(Serve_Every_Ms);
        const int64_t now = Now_Monotonic_Ms();
        if (!came && now == wait_start_ms)
            Sleep_Ms(2); // a hung-up line answers every wait at once
        if (!came || now - served_at >= Serve_Every_Ms) {
            if (received_) // the caption follows the receive events, as it did when each came alone
                Show_Caption(Progress_Caption());
            received_ = false;
            Yield_Events();
            served_at = now;
            if (Connection.Connection_State != State_Connected || now - last_byte_ms_ > Silence_Limit_Ms || Line_Cut())
                return Outcome::Interrupted;
        }
        if (fault_ == Line_Fault::None && !Check_Answer_Time(Now_Monotonic_Ms()))
            Set_Fault(Line_Fault::Silent);
        if (fault_ != Line_Fault::None)
            return Outcome::Failed;
        // The character that came, and no look for another: the ECU sends
        // the next only after the answer, so the look would find the line
        // empty. Characters that came off the pace are taken when a wait
        // finds no new one.
        Take_Data(came ? 1 : INT32_MAX);
        if (fault_ != Line_Fault::None)
            return Outcome::Failed;
        if (complete()) {
            Last_Exchange_Seconds = static_cast<double>(Now_Monotonic_Ms() - exchange_start_ms) / 1e3;
            Last_Exchange_Cpu_Seconds = Thread_Cpu_Seconds() - cpu_at_start;
            return Outcome::Completed;
        }
    }
}

void Transfer_Window::Start_Exchange(int32_t answers)
{
    exchange_ = true;
    expected_answers_ = answers;
    asked_ = 0;
    answers_ = 0;
    last_ask_ms_ = Now_Monotonic_Ms();
    missing_ = 0;
    missing_in_row_ = 0;
    repeats_ = 0;
    holding_ = false;
    fault_ = Line_Fault::None;
}

bool Transfer_Window::Ask(const std::string& byte)
{
    ++asked_;
    last_ask_ms_ = Now_Monotonic_Ms();
    return Send_Own(byte);
}

void Transfer_Window::Ask_Again()
{
    Count_Repeat();
    Ask(".");
}

bool Transfer_Window::Next_Question_Waits()
{
    // A second answer after a held one: the question before was answered
    // late, not lost.
    if (holding_) {
        holding_ = false;
        missing_ = std::max(missing_ - 1, 0);
        Late_Answer_Came();
    }
    // This answer may be the late one of a question asked again, whose
    // repeat then answers too: asking now would put a question more on the
    // line than the ECU has answers left for.
    if (repeats_ > 0) {
        --repeats_;
        holding_ = true;
        return true;
    }
    return false;
}

void Transfer_Window::Ask_Next_Char()
{
    if (Next_Question_Waits())
        return;
    // Each question unanswered may have been an answer lost: the ECU's last
    // answer may have come that many characters early.
    if (missing_ > 0 && answers_ + missing_ >= expected_answers_ && !Quiet_For(Deadline::In(Quiet_Line_Ms)))
        return;
    Ask(".");
}

bool Transfer_Window::Quiet_For(Deadline until)
{
    if (!Own_End)
        return false;
    for (;;) {
        if (const int waiting = Own_End->Bytes_Waiting(); waiting > 0) {
            // Answers still owed may come late; bytes beyond them are the ECU's own.
            if (waiting > asked_ - answers_)
                Set_Fault(Line_Fault::Unasked);
            return false;
        }
        if (until.Passed() || !Own_End->Is_Open())
            return until.Passed();
        Own_End->Wait_For_Input(static_cast<int>(std::min<int64_t>(until.Left_Ms(), 10)));
    }
}

bool Transfer_Window::Check_Answer_Time(int64_t now)
{
    if (!exchange_ || !Data_Phase || answers_ >= asked_ || now - std::max(last_byte_ms_, last_ask_ms_) < Answer_Wait_Ms)
        return true;
    if (Own_End && Own_End->Bytes_Waiting() > 0)
        return true; // come meanwhile: taken next
    if (holding_) {
        // No second answer: the held one answered the repeat, and the
        // question before it was lost as counted.
        holding_ = false;
        Ask_After_Held();
        return true;
    }
    ++missing_;
    if (++missing_in_row_ > Most_Missing_In_Row)
        return false;
    last_ask_ms_ = now;
    Answer_Missing();
    return true;
}

void Transfer_Window::Set_Fault(Line_Fault fault)
{
    if (fault_ == Line_Fault::None)
        fault_ = fault;
    Data_Phase = false;
}

QString Transfer_Window::Fault_Reason() const
{
    switch (fault_) {
    case Line_Fault::Unasked:
        // Its last answer as early as the questions that went unanswered allow.
        return missing_ > 0 && answers_ + missing_ + 1 >= expected_answers_
                   ? QStringLiteral("answers were lost on the line")
                   : QStringLiteral("it sent its frames again, as after a reset");
    case Line_Fault::Silent: return QStringLiteral("it stopped answering");
    case Line_Fault::None: break;
    }
    return QString();
}

void Transfer_Window::Interrupt(const QString& left, Ecu_Left ecu)
{
    Data_Phase = false;
    Release_Bulk_End();
    Own_End = nullptr;
    // An ECU inside its write takes any byte into the chip: no read is to be
    // finished there.
    if (ecu == Ecu_Left::Write_Asked || ecu == Ecu_Left::In_Write)
        Forget_Cut_Read();
    Set_Not_Top_Most(this);
    if (End_Requested())
        return;
    // The user's own Disconnect is told as such.
    QString text = Connection.Connection_State == State_Disconnected
                       ? QStringLiteral("Disconnected from Control Unit.\r\n")
                       : QStringLiteral("The Connection to your Engine Control Unit was interrupted.\r\n");
    text += look_.Second_Line + (left.isEmpty() ? QString() : QStringLiteral(" ") + left);
    text += Switch_Off_Advice(ecu);
    Message_Box(text, Box_Buttons::Ok, Box_Icon::Critical);
}

QString Transfer_Window::Switch_Off_Advice(Ecu_Left ecu)
{
    if (ecu == Ecu_Left::In_Write)
        return QStringLiteral("\r\nSwitch the Engine Control Unit off and on again (until then it waits for the rest "
                              "of the write and cannot be found), then load the file again.");
    if (ecu == Ecu_Left::Write_Asked)
        return QStringLiteral("\r\nSwitch the Engine Control Unit off and on again: until then it may wait for the "
                              "write and cannot be found.");
    return QString();
}

void Transfer_Window::Interrupt_Read(int64_t answers_left, const QString& left)
{
    if (taken_port_ > 0)
        Note_Cut_Read({taken_port_, taken_device_, taken_settings_, answers_left});
    Interrupt(left);
}

void Transfer_Window::Give_Back_After_Read()
{
    Data_Phase = false;
    Release_Bulk_End();
    Own_End = nullptr;
    if (!Give_Back_Main_End())
        Message_Box(QStringLiteral("error opening main port"), Box_Buttons::Ok, Box_Icon::None);
    Send_Command("C");
    Wait_For_Bytes(0);
}

void Transfer_Window::Give_Back_After_Write()
{
    Data_Phase = false;
    Sleep_Ms(20);
    Send_Own("T");
    // The "T" must reach the ECU before the line is let go, or the ECU stays
    // in its write mode: the close waits until the system has sent it, and
    // this pause covers its last byte time in an adapter's own buffer.
    Sleep_Ms(T_Leaves_Adapter_Ms);
    Release_Bulk_End();
    Own_End = nullptr;
    Give_Back_Main_End();
    Wait_For_Bytes(0);
    Send_Command("C");
}

void Transfer_Window::Fail(const QString& what, bool give_back_port, Ecu_Left ecu)
{
    Data_Phase = false;
    QString advice;
    if (give_back_port) {
        Release_Bulk_End();
        Own_End = nullptr;
        Give_Back_Main_End();
        if (ecu == Ecu_Left::As_It_Was || Frames_Come_Again())
            Send_Command("C");
        else
            advice = Switch_Off_Advice(ecu);
    }
    Hide_Progress();
    Set_Not_Top_Most(this);
    Message_Box(what + QStringLiteral("\r\n") + look_.Second_Line + advice, Box_Buttons::Ok, Box_Icon::Critical);
}

bool Transfer_Window::Frames_Come_Again()
{
    // An ECU inside its write sends nothing until its chip is full; one that
    // streams has left it. No longer than the watchdog gives a quiet line.
    const uint64_t mark = Stream_Mark();
    return Wait_For_Frame_Since(mark, Deadline::In(Watchdog_Ms));
}
