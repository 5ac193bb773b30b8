#pragma once
// The program's command line: `ostrevane [--offline]`.
#include <QString>
#include <QStringList>

struct Command_Line {
    bool Offline = false;   // work on the simulated ECU from the start
    bool Show_Help = false; // print the usage and end
    QString Error;          // set when the line was refused; the program does not start
};

// Reads the arguments as the application has them (the program name first;
// Qt's own options such as -platform already taken out). An unknown option or
// a stray argument refuses the whole line: a misspelt "--offline" must not
// quietly start a search of the serial ports.
Command_Line Parse_Command_Line(const QStringList& arguments);

// The arguments without the options the window system takes (-platform
// offscreen, -style=fusion, --reverse, ...): the line is read before the
// window system starts, so --help and a refusal need no display.
QStringList Without_Qt_Options(const QStringList& arguments);

// Starts the program (Main) and, with --offline, goes offline as soon as the
// event loop runs.
void Start_As_Asked(const Command_Line& line);

// The usage text for --help, and the hint printed after a refusal.
QString Usage_Text();
QString Usage_Hint();
