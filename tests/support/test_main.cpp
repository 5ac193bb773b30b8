// Test entry: every test binary runs with its own HOME and XDG folders, a fixed
// locale and time zone, and Qt's offscreen platform.
#include <cstdlib>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/vb_font.h"
#include "support/test_environment.h"

int main(int argc, char** argv)
{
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
