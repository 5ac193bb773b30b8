#include "transfer/frm_log_data.h"

#include "ecu/serial_link.h"

frm_Log_Data& frm_Log_Data::Instance()
{
    static frm_Log_Data* window = new frm_Log_Data(); // lives as long as the program
    return *window;
}

frm_Log_Data::frm_Log_Data()
    : Transfer_Window(Look{QStringLiteral("Saving File"), QStringLiteral("SFile"),
                           QStringLiteral("Saving File from Engine Control Unit to disk..."),
                           QStringLiteral("Control Unit data was not saved to file."), 0x8282FF, 1770})
{
}

QString frm_Log_Data::Progress_Caption() const { return Transfer_File + QStringLiteral(" - Reading Logged Data"); }

Transfer_Window::Outcome frm_Log_Data::Run_Transfer()
{
    Start_Progress();
    if (!Take_Port())
        return Outcome::Failed;
    // On the window's own port, as the chip read does: a letter written just
    // before the main port closes may never reach the line.
    Send_Own("P");
    if (!Wait_For_Quiet_Line()) {
        Fail(QStringLiteral("The Engine Control Unit did not start the upload (its frames never stopped)."), true);
        return Outcome::Failed;
    }
    Byte_Count = 0;
    Data_Phase = true;
    Send_Own(".");
    if (Transfer_Loop([this] { return Byte_Count > Ecu_Log_Length; }) == Outcome::Interrupted) {
        Interrupt();
        return Outcome::Interrupted;
    }
    Give_Back_After_Read();
    Byte_Count = 0;

    const QString failure = Write_Byte_Lines_File(Transfer_File, Ecu_Log_Buffer.data() + 1, Ecu_Log_Length);
    Hide_Progress();
    if (!failure.isEmpty()) {
        Fail(QStringLiteral("The log file %1 could not be written: %2").arg(Transfer_File, failure), false);
        return Outcome::Failed;
    }
    return Outcome::Completed;
}

void frm_Log_Data::Data_Step(uint8_t byte)
{
    Ecu_Log_Buffer[static_cast<size_t>(Byte_Count)] = byte;
    Set_Progress(Percent(Byte_Count, Ecu_Log_Length));
    Send_Own(".");
}
