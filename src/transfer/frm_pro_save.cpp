/*
 * Supplies the chip read with its window texts, its start letter and Chip_Image as the buffer;
 * Read_Window runs the transfer and writes the file, and asks back here only for the caption.
 */
#include "transfer/frm_pro_save.h"

#include <QLabel>

#include "ecu/ecu_frame.h"

frm_Pro_Save& frm_Pro_Save::Instance()
{
    static frm_Pro_Save* window = new frm_Pro_Save(); // lives as long as the program
    return *window;
}

frm_Pro_Save::frm_Pro_Save()
    : Read_Window(Look{QStringLiteral("Saving File"), QStringLiteral("SFile"),
                       QStringLiteral("Saving File from Engine Control Unit to disk..."),
                       QStringLiteral("Control Unit data was not saved to file."), 0x8282FF, 1770,
                       Read_Layout},
                  Read_Plan{"G", QStringLiteral("read"), Chip_Image.data(), Chip_Image_Size, QStringLiteral("map file"), false})
{
}

// The chip write's window uses this too, with "Writing" or "Checking" as the verb. An empty result
// tells either caller to fall back on Shown_Caption instead of a file name with a suffix.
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
    return suffix.isEmpty() ? Shown_Caption() : Transfer_File + suffix;
}
