#include "transfer/frm_pro_load.h"

#include <QLabel>

#include "core/shell_services.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "transfer/frm_pro_save.h"

namespace {

// The ECU answers "O" with "M" at once; one that has not within this long
// did not take the request.
constexpr int Accept_Wait_Ms = 2000;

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

QString frm_Pro_Load::Progress_Caption() const
{
    const QString suffix = Chip_Caption_Suffix(QStringLiteral("Writing"), Live_Frame.Chip_Code);
    return suffix.isEmpty() ? Shown_Caption() : Transfer_File + suffix;
}

void frm_Pro_Load::Send_Image_Byte(int32_t index)
{
    uint8_t& value = Chip_Image[static_cast<size_t>(index)];
    if (Own_End && Own_End->Chip_Write_Reads_Commands())
        value = Substitute(value);
    Send_Own(std::string(1, static_cast<char>(value)));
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
    if (!Take_Port())
        return Outcome::Failed;
    Clear_Own_Input();
    Send_Own("O");
    if (!Wait_For_Char('M', Accept_Wait_Ms)) {
        Fail(QStringLiteral("The Engine Control Unit did not accept the write (no answer to the write request)."), true);
        return Outcome::Failed;
    }
    Clear_Own_Input();
    Shell().NoComm_Status_Reset();
    Data_Phase = true;
    Byte_Count = 1;
    Send_Image_Byte(1);
    if (Transfer_Loop([this] { return Byte_Count >= Chip_Image_Size; }) == Outcome::Interrupted) {
        Interrupt();
        return Outcome::Interrupted;
    }
    Give_Back_After_Write();
    Hide_Progress();
    return Outcome::Completed;
}

void frm_Pro_Load::Data_Step(uint8_t /*byte*/)
{
    // Any character releases the next byte; its value is not looked at.
    Send_Image_Byte(Byte_Count);
    Set_Progress(Percent(Byte_Count, Chip_Image_Size));
}
