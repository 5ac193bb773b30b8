#pragma once
// The connection as the main window shows it: the picture and text of status
// panel 1, and the switch of the no-data watchdog.
#include <QString>

// 0 success, 1 failure, 2 the next of the four scan pictures, 4 offline; else none.
void Show_Connection_Picture(int code);
// Status panel 1; an empty text shows the text of the current state.
void Show_Connection_Status(const QString& text);

void Disable_Status_Timer();
void Enable_Status_Timer();
