#include "transfer/frm_pro_load.h"

#include <array>
#include <QLabel>

#include "core/shell_services.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "transfer/frm_pro_save.h"

namespace {

// The ECU answers "O" with "M" at once; one that has not within this long
// did not take the request.
constexpr int Accept_Wait_Ms = 2000;
// The least quiet on the line before a byte goes without an answer before it.
constexpr int Blind_Quiet_Least_Ms = 50;

} // namespace

frm_Pro_Load& frm_Pro_Load::Instance()
{
    static frm_Pro_Load* window = new frm_Pro_Load(); // lives as long as the program
    return *window;
}

frm_Pro_Load::frm_Pro_Load()
    : Transfer_Window(Look{QStringLiteral("Loading File"), QStringLiteral("LFile"),
                           QStringLiteral("Uploading File from Disk to Engine Control Unit..."),
                           QStringLiteral("Could not write file data to Control Unit."), 0x82FF82, 1785, Write_Layout})
{
}

uint8_t frm_Pro_Load::Substitute(uint8_t value)
{
    switch (value) {
    case 87:
    case 88: return 86;
    case 89: return 90;
    case 72: return 73;
    default: return value;
    }
}

QString frm_Pro_Load::Chip_Name()
{
    switch (Live_Frame.Chip_Code) {
    case Chip_Trig: return QStringLiteral("The trig chip");
    case Chip_Fuel: return QStringLiteral("The fuel chip");
    case Chip_Aux: return QStringLiteral("The aux chip");
    default: return QStringLiteral("The chip");
    }
}

QString frm_Pro_Load::Progress_Caption() const
{
    const QString verb = reading_back_ ? QStringLiteral("Checking") : QStringLiteral("Writing");
    const QString suffix = Chip_Caption_Suffix(verb, Live_Frame.Chip_Code);
    return suffix.isEmpty() ? Shown_Caption() : Transfer_File + suffix;
}

void frm_Pro_Load::Send_Image_Byte(int32_t index)
{
    uint8_t& value = Chip_Image[static_cast<size_t>(index)];
    if (Own_End && Own_End->Chip_Write_Reads_Commands())
        value = Substitute(value);
    Ask(std::string(1, static_cast<char>(value)));
}

Transfer_Window::Outcome frm_Pro_Load::Run_Transfer()
{
    // The whole file is checked before the line is touched.
    QString why;
    const std::optional<Chip_Bytes> image = Read_Map_File(Transfer_File, &why);
    if (!image) {
        Fail(QStringLiteral("The map file %1 cannot be loaded: %2.").arg(Transfer_File, why), false);
        return Outcome::Failed;
    }
    Chip_Image[0] = 0;
    std::copy(image->begin(), image->end(), Chip_Image.begin() + 1);

    Start_Progress();
    if (const Outcome taken = Take_Port(); taken != Outcome::None)
        return taken;
    Clear_Own_Input();
    Send_Own("O");
    if (!Wait_For_Char('M', Deadline::In(Accept_Wait_Ms))) {
        if (Line_Cut()) {
            Interrupt(QStringLiteral("Nothing was written to %1.").arg(Chip_Name().toLower()), Ecu_Left::Write_Asked);
            return Outcome::Interrupted;
        }
        Fail(QStringLiteral("The Engine Control Unit did not accept the write (no answer to the write request)."), true,
             Ecu_Left::Write_Asked);
        return Outcome::Failed;
    }
    Clear_Own_Input();
    Shell().NoComm_Status_Reset();
    Data_Phase = true;
    Byte_Count = 1;
    // The ECU answers every byte, the last one too.
    Start_Exchange(Chip_Image_Size);
    Send_Image_Byte(1);
    const Outcome written = Transfer_Loop([this] { return Byte_Count >= Chip_Image_Size; });
    if (written == Outcome::Interrupted) {
        Interrupt(Chip_Name() + QStringLiteral(" may be incomplete."), Ecu_Left::In_Write);
        return Outcome::Interrupted;
    }
    if (written == Outcome::Failed) {
        // No "T": an ECU that sends its frames again has left its write
        // already, and one that went silent would store it as data (and the
        // "C" after it too, unless its frames come).
        Fail(QStringLiteral("The Engine Control Unit stopped answering the write part way: %1. %2 may be incomplete.")
                 .arg(Fault_Reason(), Chip_Name()),
             true, Ecu_Left::In_Write);
        return Outcome::Failed;
    }
    Give_Back_After_Write();
    const double write_seconds = Last_Exchange_Seconds; // the write's own exchange, not the check's
    Wait_For_Frames_After_Write();
    const Outcome checked = Read_Back();
    Last_Exchange_Seconds = write_seconds;
    Hide_Progress();
    return checked;
}

Transfer_Window::Outcome frm_Pro_Load::Read_Back()
{
    // A chip write is only a success once the chip reads back as written:
    // the ECU confirms no byte of the write itself.
    const QString chip = Chip_Name();
    reading_back_ = true;
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{reading_back_};
    Set_Progress(0);
    const QString unchecked_cut = chip + QStringLiteral(" was written but not checked: it may be incomplete.");
    if (const Outcome taken = Take_Port(unchecked_cut); taken != Outcome::None)
        return taken;
    // An ECU still busy with the write's end may miss the letter: its
    // frames go on, and the letter goes once more.
    bool quiet = false;
    for (int tries = 0; tries < 2 && !quiet && !Line_Cut(); ++tries) {
        Send_Own("G");
        quiet = Wait_For_Quiet_Line();
    }
    const QString unchecked = chip + QStringLiteral(" was written but could not be read back to check it");
    if (!quiet) {
        if (Line_Cut()) {
            Interrupt_Read(Chip_Image_Size + 1, unchecked_cut);
            return Outcome::Interrupted;
        }
        Fail(unchecked + QStringLiteral(" (its frames never stopped). ") + chip + QStringLiteral(" may be incomplete."),
             true);
        return Outcome::Failed;
    }
    Byte_Count = 0;
    Data_Phase = true;
    Start_Exchange(Chip_Image_Size + 1);
    Ask(".");
    const Outcome read = Transfer_Loop([this] { return Byte_Count > Chip_Image_Size; });
    if (read == Outcome::Interrupted) {
        Interrupt_Read(Answers_Left(), unchecked_cut);
        return Outcome::Interrupted;
    }
    if (read == Outcome::Failed) {
        Fail(unchecked + QStringLiteral(" (the ECU stopped answering the read part way: %1). ").arg(Fault_Reason()) + chip
                 + QStringLiteral(" may be incomplete."),
             true);
        return Outcome::Failed;
    }
    Give_Back_After_Read();
    int differing = 0;
    int first = 0;
    for (int i = Chip_Image_Size; i >= 1; --i) {
        if (read_back_[static_cast<size_t>(i)] != Chip_Image[static_cast<size_t>(i)]) {
            ++differing;
            first = i;
        }
    }
    if (differing == 0)
        return Outcome::Completed;
    Fail(QStringLiteral("%1 did not read back as it was written: %2 of %3 bytes differ, the first at byte %4 (%5 "
                        "written, %6 read back). %1 is incomplete.")
             .arg(chip, QString::number(differing), QString::number(Chip_Image_Size), QString::number(first - 1),
                  QString::number(Chip_Image[static_cast<size_t>(first)]),
                  QString::number(read_back_[static_cast<size_t>(first)])),
         false);
    return Outcome::Failed;
}

void frm_Pro_Load::Data_Step(uint8_t byte)
{
    if (reading_back_) {
        read_back_[static_cast<size_t>(Byte_Count)] = byte;
        // The answer first: the ECU sends the next character while the progress is drawn.
        Ask_Next_Char();
        Set_Progress(Percent(Byte_Count, Chip_Image_Size));
        return;
    }
    // Any character releases the next byte; its value is not looked at.
    Release_Next_Byte();
}

void frm_Pro_Load::Release_Next_Byte()
{
    if (Next_Question_Waits())
        return;
    Send_Image_Byte(Byte_Count);
    Set_Progress(Percent(Byte_Count, Chip_Image_Size));
}

void frm_Pro_Load::Ask_After_Held()
{
    if (reading_back_)
        Ask_Next_Char();
    else
        Release_Next_Byte();
}

void frm_Pro_Load::Late_Answer_Came()
{
    // The byte sent in place of the late answer's was counted as released
    // by it: this answer is that byte's own.
    if (!reading_back_)
        Byte_Count = std::max(Byte_Count - 1, 0);
}

void frm_Pro_Load::Wait_For_Frames_After_Write()
{
    // The ECU stores its image after the "T" and streams its frames again
    // only then: the "G" of the check goes once a frame comes after the "C",
    // or an ECU still storing would miss it or answer late. No longer than
    // a command takes to show on this line.
    const uint64_t mark = Stream_Mark();
    Wait_For_Frame_Since(mark, Settle_Deadline());
}

void frm_Pro_Load::Answer_Missing()
{
    if (reading_back_) {
        Ask_Again();
        return;
    }
    // The answer was lost, or the byte was: the ECU stores the bytes that
    // reach it in order, and the check after the write finds a byte that did
    // not. The next byte goes only to an ECU that is not streaming its frames
    // (one that came back from a reset would take it for a command).
    const int quiet_ms = static_cast<int>(std::max<int64_t>(Blind_Quiet_Least_Ms, 3 * Frame_Time_Ms()));
    if (Byte_Count >= Chip_Image_Size || !Quiet_For(Deadline::In(quiet_ms)))
        return;
    ++Byte_Count;
    Count_Repeat();
    Send_Image_Byte(Byte_Count);
    Set_Progress(Percent(Byte_Count, Chip_Image_Size));
}

