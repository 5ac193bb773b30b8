#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "core/frm_main.h"
#include "core/startup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrevane"));
    Main();
    // --offline: work on the simulated ECU from the start (a machine without an ECU).
    if (QApplication::arguments().contains(QStringLiteral("--offline")))
        QTimer::singleShot(0, [] { frm_Main::Instance().Go_Offline(); });
    return app.exec();
}
