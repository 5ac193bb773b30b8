/*
 * Holds the table of the three chips and builds the map-file names from what the user typed.
 * Map_File_Name first brings the ending to the one its kind needs, then picks the folder, and last
 * completes the name for writing or for reading. Fuel and aux names are derived from a finished
 * trig name, so that one has to be formed first.
 */
#include "transfer/map_file_names.h"

#include <algorithm>

#include "core/path_helpers.h"
#include "ecu/ecu_frame.h"

// The order is relied on: the save sequence builds later names from the trig name, and
// Chips_Left_Out takes the entries after an index as the chips not done.
const std::array<Map_Chip, 3> Map_Chips{{
    {Map_File_Kind::Trig, "trig", "X", Chip_Trig, ".kvt"},
    {Map_File_Kind::Fuel, "fuel", "Y", Chip_Fuel, ".kvf"},
    {Map_File_Kind::Aux, "aux", "W", Chip_Aux, ".kva"},
}};

namespace {

bool Ends_In(const QString& text, const QString& extension)
{
    return text.endsWith(extension, Qt::CaseInsensitive);
}

// The last four characters replaced (a shorter text is replaced whole).
QString Replace_Ending(const QString& text, const QString& ending)
{
    // The floor of 0 matters because left() returns the whole text for a negative length: "ab"
    // would become "ab.kvf" instead of ".kvf". A longer "run.kvt" keeps its first three characters
    // and gives "run.kvf".
    return text.left(std::max<qsizetype>(0, text.size() - 4)) + ending;
}

} // namespace

bool Is_Single_Chip_Code(int chip_code)
{
    return chip_code == Chip_Single_A || chip_code == Chip_Single_B || chip_code < 10;
}

QString Map_File_Extension(Map_File_Kind kind)
{
    switch (kind) {
    case Map_File_Kind::Single: return QStringLiteral(".map");
    case Map_File_Kind::Trig: return QStringLiteral(".kvt");
    case Map_File_Kind::Fuel: return QStringLiteral(".kvf");
    case Map_File_Kind::Aux: return QStringLiteral(".kva");
    }
    return QString();
}

QStringList Map_File_Extensions()
{
    return {QStringLiteral(".kvt"), QStringLiteral(".kvi"), QStringLiteral(".kvf"), QStringLiteral(".kva"),
            QStringLiteral(".map")};
}

QString Map_File_Name(const QString& text, Map_File_Kind kind, Map_Name_Use use)
{
    const QString extension = Map_File_Extension(kind);
    QString name = text;
    switch (kind) {
    case Map_File_Kind::Single:
        name = Formed_Ending(name, extension);
        break;
    // After one replacement the name ends in ".kvt" and matches none of the endings still to be
    // tried. A text with another ending, or none, goes on unchanged to the completion below.
    case Map_File_Kind::Trig:
        // ".kvi" is taken for a trig file as well, never made.
        for (const char* other : {".kvi", ".kvf", ".kva"})
            if (Ends_In(name, QLatin1String(other)))
                name = Replace_Ending(name, extension);
        break;
    case Map_File_Kind::Fuel:
    case Map_File_Kind::Aux:
        // Built from the completed trig name, whose last four are its extension.
        name = Replace_Ending(name, extension);
        break;
    }
    const QString folder = kind == Map_File_Kind::Single ? Map_Folder() : Kvt_Folder();
    if (use == Map_Name_Use::Read)
        return Completed_Name_To_Read(name, extension, folder);
    return Completed_File_Name(name, extension, folder);
}
