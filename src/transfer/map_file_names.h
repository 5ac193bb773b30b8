#pragma once
// The names of map files: the extension brought to its form, the maps
// folder put in front of a bare name, the extension added when missing. The
// characters before the extension keep their case.
#include <array>
#include <string>
#include <QString>
#include <QStringList>

enum class Map_File_Kind { Single, Trig, Fuel, Aux };

// A single-chip ECU (one ".map" file) shows chip code 50, 60 or below 10;
// every other code is the three-chip ECU.
bool Is_Single_Chip_Code(int chip_code);

// One chip of the three-chip ECU, in the order the dialogs work on them.
struct Map_Chip {
    Map_File_Kind Kind;
    const char* Name;    // "trig", for messages
    std::string Command; // the chip command
    int Code;            // the chip code the ECU shows once selected
    const char* Extension;
};
extern const std::array<Map_Chip, 3> Map_Chips;

QString Map_File_Extension(Map_File_Kind kind);
// Every extension of a map-file name the dialogs make or take (".kvi" too).
QStringList Map_File_Extensions();

// The completed map-file name of `kind` built from `text`; a bare name is
// put in the kind's folder (Kvt_Folder, Map_Folder). One to be read that
// is not there but in the data folder itself is that one.
enum class Map_Name_Use { Write, Read };
QString Map_File_Name(const QString& text, Map_File_Kind kind, Map_Name_Use use = Map_Name_Use::Write);
