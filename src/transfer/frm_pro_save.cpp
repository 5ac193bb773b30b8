#include "transfer/frm_pro_save.h"

#include <QLabel>

#include "ecu/ecu_frame.h"

frm_Pro_Save& frm_Pro_Save::Instance()
{
    static frm_Pro_Save* window = new frm_Pro_Save(); // lives as long as the program
    return *window;
}

frm_Pro_Save::frm_Pro_Save()
    : Transfer_Window(Look{QStringLiteral("Saving File"), QStringLiteral("SFile"),
                           QStringLiteral("Saving File from Engine Control Unit to disk..."),
                           QStringLiteral("Control Unit data was not saved to file."), 0x8282FF, 1770})
{
}

QString Chip_Caption_Suffix(const QString& verb, int chip_code)
{
    switch (chip_code) {
    case Chip_Trig: return QStringLiteral(" - %1 Trig Chip").arg(verb);
    case Chip_Fuel: return QStringLiteral(" - %1 Fuel Chip").arg(verb);
    case Chip_Aux: return QStringLiteral(" - %1 Aux Chip").arg(verb);
    default: return QString();
    }
}

QString frm_Pro_Save::Progress_Caption() const
{
    const QString suffix = Chip_Caption_Suffix(QStringLiteral("Reading"), Live_Frame.Chip_Code);
    return suffix.isEmpty() ? Label1->text() : Transfer_File + suffix;
}

Transfer_Window::Outcome frm_Pro_Save::Run_Transfer()
{
    Start_Progress();
    if (!Take_Port())
        return Outcome::Failed;
    Send_Own("G");
    // The answer to "G", whatever it holds, and the frames still on their way.
    if (!Wait_For_Quiet_Line()) {
        Fail(QStringLiteral("The Engine Control Unit did not start the read (its frames never stopped)."), true);
        return Outcome::Failed;
    }
    Byte_Count = 0;
    Data_Phase = true;
    Send_Own(".");
    if (Transfer_Loop([this] { return Byte_Count > Chip_Image_Size; }) == Outcome::Interrupted) {
        Interrupt();
        return Outcome::Interrupted;
    }
    Give_Back_After_Read();

    const QString failure = Write_Byte_Lines_File(Transfer_File, Chip_Image.data() + 1, Chip_Image_Size);
    Hide_Progress();
    if (!failure.isEmpty()) {
        Fail(QStringLiteral("The map file %1 could not be written: %2").arg(Transfer_File, failure), false);
        return Outcome::Failed;
    }
    return Outcome::Completed;
}

void frm_Pro_Save::Data_Step(uint8_t byte)
{
    Chip_Image[static_cast<size_t>(Byte_Count)] = byte;
    Set_Progress(Percent(Byte_Count, Chip_Image_Size));
    Send_Own(".");
}
