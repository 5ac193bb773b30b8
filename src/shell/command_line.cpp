#include "shell/command_line.h"

#include <QCommandLineParser>
#include <QTimer>

#include "shell/frm_main.h"
#include "shell/startup.h"

namespace {

struct Options {
    QCommandLineParser Parser;
    QCommandLineOption Offline{QStringLiteral("offline"),
                               QStringLiteral("Work offline on the simulated ECU (for a machine without an ECU).")};
    QCommandLineOption Help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and end.")};

    Options()
    {
        Parser.setApplicationDescription(
            QStringLiteral("Tunes an engine control unit over a serial port. Without options the program searches "
                           "the serial ports for the ECU."));
        Parser.addOption(Offline);
        Parser.addOption(Help);
    }
};

constexpr int Show_Wait_Step_Ms = 20;
constexpr int Show_Wait_Limit_Ms = 1000;

// The tuning screen that offline work opens takes the main window's client
// area as it is then: wait until the window system has shown the main window
// (which lays out its status bar) so the screen fits. Without a window
// manager no activation may come; after a second it goes ahead anyway.
void Go_Offline_Once_Shown(int waited_ms)
{
    frm_Main& main = frm_Main::Instance();
    if (!main.isActiveWindow() && waited_ms < Show_Wait_Limit_Ms) {
        QTimer::singleShot(Show_Wait_Step_Ms, [waited_ms] { Go_Offline_Once_Shown(waited_ms + Show_Wait_Step_Ms); });
        return;
    }
    main.Go_Offline();
}

} // namespace

Command_Line Parse_Command_Line(const QStringList& arguments)
{
    Options options;
    Command_Line line;
    if (!options.Parser.parse(arguments)) {
        line.Error = options.Parser.errorText();
        return line;
    }
    if (!options.Parser.positionalArguments().isEmpty()) {
        line.Error = QStringLiteral("Unexpected argument '%1'.").arg(options.Parser.positionalArguments().constFirst());
        return line;
    }
    line.Offline = options.Parser.isSet(options.Offline);
    line.Show_Help = options.Parser.isSet(options.Help);
    return line;
}

void Start_As_Asked(const Command_Line& line)
{
    Main();
    if (line.Offline)
        QTimer::singleShot(0, [] { Go_Offline_Once_Shown(0); });
}

QString Usage_Text()
{
    Options options;
    return options.Parser.helpText();
}

QString Usage_Hint() { return QStringLiteral("Try 'ostrevane --help'."); }
