// Test entry: every test binary runs with its own HOME and XDG folders, a fixed
// locale and time zone, and Qt's offscreen platform.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/vb_font.h"
#include "support/test_environment.h"

namespace {

QtMessageHandler Previous_Handler = nullptr;

// The offscreen platform can neither raise a window nor pass on its size
// hints, and says so at every window shown: hundreds of lines that bury a
// failing test's own message. Everything else is passed on.
void Drop_Offscreen_Notices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support raise()")
        || message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (Previous_Handler) {
        Previous_Handler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    Previous_Handler = qInstallMessageHandler(Drop_Offscreen_Notices);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    Prepare_Test_Environment(home.path());

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Install_Program_Fonts();
    Install_Test_Seams();

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Remove_Test_Seams();
    return result;
}
