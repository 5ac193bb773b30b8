#pragma once
// Ending the program: always through the orderly shutdown, which runs the
// close steps of every window (a running recording is saved) before quitting.
#include <functional>

// Schedules the shutdown for when control is back in the event loop; a second
// request while one is pending does nothing. The shutdown runs the close
// steps (the handler below) and then ends the application's event loop, so no
// window left open can keep the program running.
void Request_Orderly_Shutdown();
bool Shutdown_Requested();

// The program is to end without waiting for what it does on the line (an
// end signal): every wait on the ECU returns at once, so the exchanges on the
// stack unwind and the shutdown can run.
void Request_Prompt_End();
// Whether the program is ending: a prompt end or the shutdown was requested.
bool End_Requested();

// The close steps; the program installs the main window's close (and the
// key-assignment window's, which stands outside the links), tests install a
// recorder. By default there are none.
void Set_Shutdown_Handler(std::function<void()> handler);

void Reset_Shutdown_State();
