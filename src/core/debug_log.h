#pragma once
// The debug log: a text file recreated at each start, one line per entry;
// entries of one clock second are numbered and set off by a line with one blank.
#include <QString>

// The log's path: the per-user state folder, the executable's name and ".log".
QString Debug_Log_Path();

// Recreates the file with its five header lines.
void Debug_Log_Init();

// Appends one entry; an empty message writes an empty line. Errors are ignored.
void Debug_Log(const QString& message, bool With_Time = true);
void Debug_Log(long long number, bool With_Time = true);

void Reset_Debug_Log_State();
