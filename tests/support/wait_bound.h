#pragma once
#include <functional>

// How long a test waits for what it expects before it gives up. A bound only
// matters when the test fails, so it is stretched where everything runs
// slower: under the sanitizers, and on a machine that OSTREVANE_WAIT_SCALE
// (a whole factor from 1 to 50) says is slow. Fixed spans (Run_For) and the
// test's own assertions of time are not stretched.
int Wait_Bound(int ms);

// Polls the condition (without serving the event loop) until it holds or
// the bound, stretched as above, has passed; whether it held.
bool Wait_Until(const std::function<bool()>& condition, int timeout_ms);
