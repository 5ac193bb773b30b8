#pragma once
// The simulated ECU's end of the ECU port. Commands go to the simulator; its
// frames, one per 30 ms step, wait here as bytes, as they would on a line.
// Its own timer steps it while the event loop runs; a polled wait steps it
// itself once the next frame is due, so a wait that holds the event loop still
// sees the frames come at their pace.
#include <string>

#include "ecu/ecu_port.h"

class cPortSim;

class Sim_End : public Ecu_Port {
    Q_OBJECT
public:
    explicit Sim_End(cPortSim& sim);

    // Closed, the end takes no command and holds no byte.
    void Set_Open(bool open);

    bool Is_Open() const override { return open_; }
    bool Output(const std::string& bytes) override;
    int Bytes_Waiting() override { return static_cast<int>(queue_.size()); }
    std::string Input(int count) override;
    std::string Peek(int count) override;
    int Clear_Input() override;
    uint64_t Bytes_Taken() const override { return taken_; }
    bool Wait_For_Input(int ms) override;

private:
    void Frame_Arrived(const std::string& frame);
    bool Step_If_Due();

    cPortSim& sim_;
    bool open_ = false;
    std::string queue_;
    uint64_t taken_ = 0;

    int64_t last_frame_ms_ = 0;
};
