#pragma once
// The built program on a desktop of its own, as a user runs it: started on
// an X server under a window manager, with Test_Ecu on a pseudo-terminal as
// its COM1 (or offline on its simulated ECU), and driven by real key events.
#include <functional>
#include <memory>
#include <string>
#include <QTemporaryDir>

#include "desktop/child_process.h"
#include "desktop/x_desktop.h"
#include "support/test_ecu.h"

struct Desktop_Start {
    bool Offline = false;
    int Width = 1280;
    int Height = 1024;
    // As a real ECU, at the first speed the program tries: it connects at
    // once, and a transfer the program is slow to serve on a busy machine
    // waits for it, as a real ECU's does.
    Test_Ecu_Options Ecu = Real_Ecu_Options(115200);
};

class Desktop_Program {
public:
    // Starts the desktop, the ECU (unless offline) and the program. Check
    // Failure() (empty when all is up).
    explicit Desktop_Program(const Desktop_Start& start = {});
    ~Desktop_Program();

    const std::string& Failure() const { return failure_; }
    X_Desktop& Desktop() { return *desktop_; }
    Test_Ecu& Ecu() { return *ecu_; }
    // A folder of the test's own for the files the user types in.
    std::string Folder() const;
    bool Program_Running() { return program_ && program_->Running(); }

    // Whether a window with this title is on the screen now.
    bool Shown(const std::string& title);
    // Waits until a window with this title is on the screen and active (it
    // has the keys, as the user sees by its title bar), or until none is
    // shown, as asked.
    bool Wait_Active(const std::string& title);
    // The same for a window other than `before` (a box after a box of the
    // same title), or one whose title begins so; its id, or 0 when none came.
    X_Window_Id Wait_Active_Other(const std::string& title, X_Window_Id before, bool title_start = false);
    bool Wait_Gone(const std::string& title);

    // Connected to the ECU with the tuning screen taking keys: Right is
    // tapped until the ECU's cursor moves. For the start only.
    bool Wait_Tuning_Screen();
    // The tuning screen takes its keys: Up steps the cell under the cursor
    // (refused with a beep while the exchange before ends, it is tapped
    // again). Then each key acts, as the ECU shows: Right moves the cursor,
    // Insert steps the cell by 8, PgUp selects the fuel page two further on
    // (Insert and PgUp, refused while the frame of the key before has not
    // shown yet, are tapped again). Empty when all acted; else which did not.
    std::string Tuning_Keys_Act();

    enum class Key_Answer { Acted, Refused, Nothing };
    // Taps a key and waits until it acted, or the bell says it was refused.
    // A cursor key the screen dropped (it moves the cursor once a frame) is
    // tapped again when `again_if_dropped`.
    Key_Answer Tap_Key(const char* key, const std::function<bool()>& acted, int timeout_ms,
                       bool again_if_dropped = false);
    // A key a screen may refuse yet (it loads, or its exchange ends): tapped
    // again after each refusal until it acted; three taps that did nothing
    // at all are enough.
    // `before_each_tap` notes what the key is to change.
    bool Press(const char* key, const std::function<bool()>& acted, const std::function<void()>& before_each_tap = {});

    // Whether the main window's work area shows no screen.
    bool Work_Area_Empty();
    // The first file of this name under the test's folder or the program's
    // home and data folders, or "".
    std::string Find_File(const std::string& name) const;

    // Ends the program as the desktop does at logout (SIGTERM); empty when
    // it ended cleanly (exit status 0: no sanitizer report, no crash), else
    // how it ended.
    std::string End();

    // What the user sees of the program, for a failure's message.
    std::string Describe();

private:
    std::string failure_;
    QTemporaryDir folder_;
    std::unique_ptr<X_Desktop> desktop_;
    std::unique_ptr<Test_Ecu> ecu_;
    std::unique_ptr<Child_Process> program_;
};
