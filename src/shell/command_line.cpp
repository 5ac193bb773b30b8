#include "shell/command_line.h"

#include <algorithm>
#include <iterator>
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

// What QGuiApplication and QApplication take out of the line themselves.
const char* const Qt_Options_With_Value[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                             "qwindowgeometry", "qwindowtitle", "qwindowicon", "geometry",
                                             "title", "icon", "display", "session", "style", "stylesheet"};
const char* const Qt_Flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
const char* const Qt_Options_With_Equals[] = {"style=", "stylesheet=", "qmljsdebugger="};

} // namespace

QStringList Without_Qt_Options(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Qt takes "-platform" and "--platform" alike.
        QString name = argument;
        if (i == 0 || !name.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        name.remove(0, name.startsWith(QStringLiteral("--")) ? 2 : 1);
        const auto is = [&name](const char* option) { return name == QLatin1String(option); };
        if (std::any_of(std::begin(Qt_Options_With_Value), std::end(Qt_Options_With_Value), is)) {
            ++i; // its value goes with it
            continue;
        }
        if (std::any_of(std::begin(Qt_Flags), std::end(Qt_Flags), is))
            continue;
        if (std::any_of(std::begin(Qt_Options_With_Equals), std::end(Qt_Options_With_Equals),
                        [&name](const char* option) { return name.startsWith(QLatin1String(option)); }))
            continue;
        kept << argument;
    }
    return kept;
}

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
    QString text = options.Parser.helpText();
    // Without an application object Qt knows no program name.
    const qsizetype first_line_end = text.indexOf(QLatin1Char('\n'));
    if (first_line_end >= 0)
        text.replace(0, first_line_end, QStringLiteral("Usage: ostrevane [options]"));
    return text;
}

QString Usage_Hint() { return QStringLiteral("Try 'ostrevane --help'."); }
