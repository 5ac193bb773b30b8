#pragma once
// The whole program started as a user starts it, against the test's own COM
// devices, with real widgets offscreen. Tears everything down again after.
#include <functional>
#include <map>
#include <string>
#include <gtest/gtest.h>
#include <QString>
#include <QtCore/qnamespace.h>

#include "support/com_ports.h"
#include "support/dialog_script.h"

class File_Dialog_Frame;
class frm_Main;
class Test_Ecu;

class Program_Fixture : public ::testing::Test {
protected:
    void TearDown() override;

    // Points the COM numbers at devices, then runs start-up (the main window shows).
    void Start_Program(const std::map<int, std::string>& devices = {});
    // Starts the program with COM1 on `ecu` and waits until it is connected
    // and the tuning screen is up; what the ECU received so far is cleared.
    // Fails the test (fatally) when it does not connect.
    void Connect_To(Test_Ecu& ecu);
    // Points a COM number at another device; a port open already stays on its device.
    void Point_Port(int number, const std::string& device) { ports_->Point(number, device); }

    // Serves the event loop until the program is connected and no longer busy
    // with the connection (its setup read done).
    static bool Connected(int timeout_ms = 15000);
    // Serves the event loop until the condition holds or the time is up.
    static bool Run_Until(const std::function<bool()>& condition, int timeout_ms);
    static void Run_For(int ms);
    // A key as the user types it: to whichever widget has the keyboard. Fails
    // the test when no window of the program has it.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // A file dialog the program opened: a click into its name box, the name
    // typed, then Enter; back once the dialog has closed and let go of the
    // line (the sequence it started has ended).
    static void Enter_File_Name(File_Dialog_Frame& dialog, const QString& name);

    static frm_Main& Main_Window();
    // The texts the user sees: a status panel (without its two leading blanks) and the caption.
    static QString Panel_Text(int panel);

    Dialog_Script script;

private:
    std::unique_ptr<Com_Port_Setup> ports_;
};

// Clears every module's shared state, as at a fresh start.
void Reset_Program_State();
// The serial link as at a fresh start, its port closed at its resting read length.
void Reset_Serial_Link();
