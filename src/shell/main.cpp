#include <cstdio>
#include <QApplication>

#include "shell/command_line.h"

int main(int argc, char** argv)
{
    // The line is read before the window system starts: --help and a refused
    // option work without a display (over ssh, in a script).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Command_Line line = Parse_Command_Line(Without_Qt_Options(arguments));
    if (!line.Error.isEmpty()) {
        std::fprintf(stderr, "ostrevane: %s\n%s\n", qPrintable(line.Error), qPrintable(Usage_Hint()));
        return 2;
    }
    if (line.Show_Help) {
        std::fputs(qPrintable(Usage_Text()), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrevane"));
    Start_As_Asked(line);
    return app.exec();
}
