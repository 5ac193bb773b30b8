#include "ecu/line_server.h"

#include <string>

#include "ecu/serial_link.h"
#include "platform/clock.h"

namespace {

// A wait on the line serves the event queue at least this often.
constexpr int Serve_Every_Ms = 20;

} // namespace

Line_Server::Line_Server() : served_(Now_Monotonic_Ms()) {}

bool Line_Server::Take_Frames()
{
    bool any = false;
    while (!Take_Waiting_Frame().empty())
        any = true;
    return any;
}

void Line_Server::Wait()
{
    Wait_On_Line(Deadline::In(Serve_Every_Ms / 2 - 1));
    if (Now_Monotonic_Ms() - served_ >= Serve_Every_Ms) {
        Yield_Events(); // the watchdog may end a dead line meanwhile
        served_ = Now_Monotonic_Ms();
    }
}
