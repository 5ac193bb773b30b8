#include "ecu/line_watch.h"

#include "ecu/bulk_end.h"
#include "ecu/ecu_port.h"
#include "ecu/serial_link.h"

namespace {

// The share of a span's bytes that, read without a frame, makes a line babble:
// a quarter, so that garbage at a slower speed than the port's counts too.
constexpr int64_t Babble_Share_Ms = Watchdog_Ms / 4;

} // namespace

Line_Look Look_At_Line()
{
    Line_Look look;
    Ecu_Port* bulk = Bulk_End_In_Use();
    Ecu_Port& end = bulk ? *bulk : Live_End();
    look.Open = end.Is_Open();
    if (!look.Open)
        return look;
    look.Waiting = end.Bytes_Waiting();
    look.Taken = end.Bytes_Taken();
    if (!bulk) {
        // Where the last frame ended is known only while the link keeps its
        // place in the stream; otherwise the reading is counted as done.
        const Ecu_Model& model = Link_Model();
        const bool mark_known = model.Frame_Known() && model.Last_Frame_End() <= look.Taken;
        look.Read_Without_Frame = !mark_known || look.Taken - model.Last_Frame_End() >= Line_Bytes_In_Ms(Babble_Share_Ms);
    }
    return look;
}

bool Line_Watch::Lost_Now(const Line_Look& look)
{
    if (!look.Open || look.Waiting <= 0 || look.Read_Without_Frame)
        return true;
    if (deferred_ && look.Taken == taken_at_deferral_)
        return true; // nothing read since the last look: nobody reads this line
    deferred_ = true;
    taken_at_deferral_ = look.Taken;
    return false;
}
