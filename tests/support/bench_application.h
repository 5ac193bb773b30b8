#pragma once
// The application a benchmark runs the program in, as the tests do: its own
// home folder and surroundings, Qt's offscreen platform, and the seams that
// answer message boxes and file dialogs.
#include <QApplication>
#include <QTemporaryDir>

#include "support/test_environment.h"

class Bench_Application {
public:
    Bench_Application(int& argc, char** argv) : prepared_(Prepare(home_)), app_(argc, argv) { Install_Test_Seams(); }

private:
    static bool Prepare(const QTemporaryDir& home)
    {
        Prepare_Test_Environment(home.path());
        return true;
    }

    QTemporaryDir home_;
    bool prepared_; // the surroundings are set before the application exists
    QApplication app_;
};
