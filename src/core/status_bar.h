#pragma once
// The main window's three-panel status bar as the rest of the program writes to it.
#include <QString>

// The last text Set_Status_Text replaced; one for all three panels.
extern QString Saved_Status_Text;

// mode 0: show the text unless it is already shown (the replaced text is kept);
// mode 1: show the kept text again; mode 2 or an empty text: clear the panel.
// The panel is redrawn at once, so the text shows during long operations.
void Set_Status_Text(const QString& text, int panel, int mode);

// What a panel's label shows now (two blanks, then the text).
QString Status_Text(int panel);
