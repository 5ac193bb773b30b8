/*
 * Sets up the shared Read_Window transfer for the ECU's log: the base class sends the letter,
 * fills Ecu_Log_Buffer and writes the text file, while the window's texts, the length and the
 * caption come from here.
 */
#include "transfer/frm_log_data.h"

#include "ecu/serial_link.h"

frm_Log_Data& frm_Log_Data::Instance()
{
    static frm_Log_Data* window = new frm_Log_Data(); // lives as long as the program
    return *window;
}

// The closing true puts Byte_Count back to 0 after a complete transfer.
frm_Log_Data::frm_Log_Data()
    : Read_Window(Look{QStringLiteral("Saving File"), QStringLiteral("SFile"),
                       QStringLiteral("Saving File from Engine Control Unit to disk..."),
                       QStringLiteral("Control Unit data was not saved to file."), 0x8282FF, 1770,
                       Upload_Layout},
                  Read_Plan{"P", QStringLiteral("upload"), Ecu_Log_Buffer.data(), Ecu_Log_Length,
                            QStringLiteral("log file"), true})
{
}

QString frm_Log_Data::Progress_Caption() const { return Transfer_File + QStringLiteral(" - Reading Logged Data"); }
