#pragma once
// An end of the ECU port over bytes held in memory: the serial link reads
// what a test fed it, at once, with no line and no clock. Nothing more ever
// comes than was fed.
#include <string>

#include "ecu/ecu_port.h"

class Memory_End : public Ecu_Port {
public:
    void Feed(const std::string& bytes) { bytes_ += bytes; }
    const std::string& Sent() const { return sent_; }

    bool Is_Open() const override { return true; }
    bool Output(const std::string& bytes) override;
    int Bytes_Waiting() override { return static_cast<int>(bytes_.size() - head_); }
    std::string Input(int count) override;
    std::string Peek(int count) override;
    int Clear_Input() override;
    uint64_t Bytes_Taken() const override { return head_; }
    // Nothing more will come: the wait is spent asleep, not spinning.
    bool Wait_For_Input(int ms) override;

private:
    std::string bytes_;
    size_t head_ = 0;
    std::string sent_;
};
