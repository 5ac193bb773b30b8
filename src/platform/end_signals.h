#pragma once
// The signals that end a desktop program: SIGTERM (a session logging out,
// `kill`), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal gone). Each
// ends this one as its own Exit does. The handler only writes a byte into a
// socket pair; the event loop reads it there and calls `on_end`, so nothing
// runs inside the handler.
#include <functional>

// Installs the handlers (again, after a second signal put the default back)
// and makes `on_end` what a signal calls.
void Watch_End_Signals(std::function<void()> on_end);
