#pragma once
// The program's help file: found beside the program's data, at the place the
// user pointed to once, or asked for. There is no help viewer here, so the
// file is handed to the desktop's default application.
#include <QString>

// The remembered place of the help file; empty when none is stored.
QString Get_Help_Path();

// Shows the help file, asking for it when it cannot be found. Cancelling the
// question, or a remembered file that is gone, shows nothing.
void Show_Help_File();
