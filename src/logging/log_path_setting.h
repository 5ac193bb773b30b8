#pragma once
// The default log file: where the recorder writes each recording and what
// the log viewer opens first. Kept in the per-user settings store; the
// default logging path dialog is the only one that changes it.
#include <QString>

#include "platform/settings_store.h"

// The stored path, or an empty text when none is stored.
QString Get_Log_Path();
// Stores the path (an empty text clears it).
Setting_Save Set_Log_Path(const QString& path);
// The stored path, or the program's folder followed by "Ostrevane.osl".
QString Default_Log_File();
