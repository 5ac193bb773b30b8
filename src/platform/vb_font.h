#pragma once
// The program's fonts. Its screens were laid out for "MS Sans Serif", "Arial"
// and "Fixedsys"; each is drawn with a named face that the install step
// provides (fonts-liberation), metric-compatible with what the layouts were
// made for, so the same screen draws the same text on every machine instead
// of whatever the system's generic fallback happens to be.
#include <QFont>
#include <QString>

// The face drawn for one of the program's font names; any other name is kept.
QString Drawn_Family(const QString& program_family);
QFont Vb_Font(const QString& family, double point_size, bool bold = false);
// Makes the program's default font ("MS Sans Serif", 8.25 points) the
// application's, and maps the program's names to their faces for any font
// built by name elsewhere. Called once the application object exists.
void Install_Program_Fonts();
