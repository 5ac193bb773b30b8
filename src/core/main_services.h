#pragma once
// The main window's public operations that the core's routines call. The
// main window registers itself; with none registered the calls do nothing.

class Main_Window_Services {
public:
    virtual ~Main_Window_Services() = default;
    // The no-data watchdog handler: declares the connection lost (unless a
    // scan runs or the program works offline).
    virtual void tmr_Status_Timer() = 0;
    // Restarts the no-data watchdog, so 3 s count from now.
    virtual void NoComm_Status_Reset() = 0;
};

void Set_Main_Services(Main_Window_Services* services);
Main_Window_Services* Main_Services();
