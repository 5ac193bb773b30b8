#pragma once
// Whether the program has settled on a line: nothing holds the line, no
// command of its is on its way, and it has taken a stretch of frames in a
// row while the ECU received nothing and the watched state stayed the same.
// Asked in a wait (Run_Until); it looks again with each frame taken. A
// stretch of frames, not a span of time: on a busy machine the program still
// gets as many chances to act before the test looks.
#include <cstdint>
#include <functional>
#include <string>

#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "support/test_ecu.h"

class Settle_Watch {
public:
    Settle_Watch(const Test_Ecu& ecu, uint64_t frames, std::function<std::string()> state = {})
        : ecu_(ecu), frames_(frames), state_(std::move(state))
    {
    }

    bool operator()()
    {
        if (looked_ && Serial.Frames_Taken == looked_at_)
            return false;
        std::string state = state_ ? state_() : std::string();
        const size_t received = ecu_.Received().size();
        if (!looked_ || Line_Held() || Link_Model().In_Flight() || received != received_ || state != state_seen_) {
            received_ = received;
            state_seen_ = std::move(state);
            quiet_since_ = Serial.Frames_Taken;
        }
        looked_ = true;
        looked_at_ = Serial.Frames_Taken;
        return Serial.Frames_Taken - quiet_since_ >= frames_;
    }

private:
    const Test_Ecu& ecu_;
    const uint64_t frames_;
    const std::function<std::string()> state_;
    bool looked_ = false;
    uint64_t looked_at_ = 0;
    uint64_t quiet_since_ = 0;
    size_t received_ = 0;
    std::string state_seen_;
};
