#include <cstdio>
#include <QApplication>

#include "shell/command_line.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrevane"));

    // Qt's own options (-platform, -style, ...) are taken out by now.
    const Command_Line line = Parse_Command_Line(QApplication::arguments());
    if (!line.Error.isEmpty()) {
        std::fprintf(stderr, "ostrevane: %s\n%s\n", qPrintable(line.Error), qPrintable(Usage_Hint()));
        return 2;
    }
    if (line.Show_Help) {
        std::fputs(qPrintable(Usage_Text()), stdout);
        return 0;
    }
    Start_As_Asked(line);
    return app.exec();
}
