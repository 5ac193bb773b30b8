#pragma once
// Per-user folders of the program under the XDG base directories. Each result
// ends with "/"; the folder is created when it is first asked for.
#include <QString>

QString Data_Folder();   // $XDG_DATA_HOME/Ostrevane/  (default log file, Maps/...)
QString State_Folder();  // $XDG_STATE_HOME/Ostrevane/ (debug log)
QString Config_Folder(); // $XDG_CONFIG_HOME/Ostrevane/ (settings)

// The executable's name without folder or extension ("ostrevane").
QString Executable_Name();
