#pragma once
// An end of the ECU port over bytes held in memory: the serial link reads
// what a test fed it, at once, with no line and no clock. Nothing more ever
// comes than was fed.
#include <string>

#include "ecu/ecu_port.h"
#include "platform/byte_queue.h"

class Memory_End : public Ecu_Port {
public:
    // Once a frame's bytes or more wait, the arrival is announced from the event loop.
    void Feed(const std::string& bytes);
    const std::string& Sent() const { return sent_; }

    bool Is_Open() const override { return true; }
    bool Output(const std::string& bytes) override;
    int Bytes_Waiting() override { return static_cast<int>(queue_.Size()); }
    std::string Input(int count) override { return queue_.Take(count); }
    std::string Peek(int count) override { return queue_.Peek(count); }
    int Clear_Input() override { return static_cast<int>(queue_.Clear()); }
    uint64_t Bytes_Taken() const override { return queue_.Taken(); }
    // Nothing more will come: the wait is spent asleep, not spinning.
    bool Wait_For_Input(int ms) override;

private:
    Byte_Queue queue_;
    std::string sent_;
};
