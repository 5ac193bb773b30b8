#pragma once
// The simulated ECU's end of the ECU port. Commands go to the simulator; its
// frames, one per 30 ms step, wait here as bytes, as they would on a line.
// Its own timer steps it while the event loop runs; a polled wait steps it
// itself once the next frame is due, so a wait that holds the event loop still
// sees the frames come at their pace.
#include <cstdint>
#include <string>

#include "ecu/bulk_end.h"
#include "ecu/ecu_port.h"
#include "platform/byte_queue.h"

class cPortSim;
class Sim_End;

// The simulated line's end for bulk work: answers the chip read ("G", then
// "."), the chip write ("O", "M", the bytes, "T") and the log upload ("P" on
// the main end, then ".") from the simulator's memory, as the ECU would.
class Sim_Bulk_End : public Ecu_Port {
    Q_OBJECT
public:
    explicit Sim_Bulk_End(Sim_End& owner) : owner_(owner) {}

    bool Is_Open() const override { return open_; }
    bool Output(const std::string& bytes) override;
    int Bytes_Waiting() override { return static_cast<int>(queue_.Size()); }
    std::string Input(int count) override { return queue_.Take(count); }
    std::string Peek(int count) override { return queue_.Peek(count); }
    int Clear_Input() override { return static_cast<int>(queue_.Clear()); }
    uint64_t Bytes_Taken() const override { return queue_.Taken(); }
    bool Wait_For_Input(int ms) override;
    bool Chip_Write_Reads_Commands() const override { return false; }

private:
    friend class Sim_End;
    void Reply(char byte);

    Sim_End& owner_;
    bool open_ = false;
    Byte_Queue queue_;
};

class Sim_End : public Ecu_Port, public Bulk_Line {
    Q_OBJECT
public:
    explicit Sim_End(cPortSim& sim);
    ~Sim_End() override;

    // Closed, the end takes no command and holds no byte.
    void Set_Open(bool open);

    bool Is_Open() const override { return open_; }
    bool Output(const std::string& bytes) override;
    int Bytes_Waiting() override { return static_cast<int>(queue_.Size()); }
    std::string Input(int count) override { return queue_.Take(count); }
    std::string Peek(int count) override { return queue_.Peek(count); }
    int Clear_Input() override { return static_cast<int>(queue_.Clear()); }
    uint64_t Bytes_Taken() const override { return queue_.Taken(); }
    bool Wait_For_Input(int ms) override;

    // While the bulk end is open this end stands closed: no frames, no commands.
    Ecu_Port* Open_Bulk_End(QString* why) override;
    void Close_Bulk_End() override;

private:
    friend class Sim_Bulk_End;
    enum class Bulk { None, Read, Write, Upload };
    // One byte of the bulk protocol, answered on the bulk end.
    void Bulk_Byte(uint8_t value);

    void Frame_Arrived(const std::string& frame);
    bool Step_If_Due();

    cPortSim& sim_;
    bool open_ = false;
    Byte_Queue queue_;

    // On the monotonic clock; long ago until the first frame, which is due at once.
    static constexpr int64_t No_Frame_Yet = INT64_MIN / 2;
    int64_t last_frame_ms_ = No_Frame_Yet;

    Sim_Bulk_End bulk_end_{*this};
    Bulk bulk_ = Bulk::None;
    int bulk_index_ = 0;
};
