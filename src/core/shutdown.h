#pragma once
// Ending the program: always through the orderly shutdown, which runs the
// close steps of every window (a running recording is saved) before quitting.
#include <functional>

// Schedules the shutdown for when control is back in the event loop; a second
// request while one is pending does nothing.
void Request_Orderly_Shutdown();
bool Shutdown_Requested();

// What the shutdown does; the program installs the main window's close, tests
// install a recorder. By default the application quits.
void Set_Shutdown_Handler(std::function<void()> handler);

void Reset_Shutdown_State();
