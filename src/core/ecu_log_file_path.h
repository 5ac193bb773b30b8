#pragma once
// The uploaded ECU-log file the ECU log viewer shows: set by the ECU-log file
// dialog just before it opens the viewer.
#include <QString>

inline QString Ecu_Log_File_Path;
