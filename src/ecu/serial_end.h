#pragma once
// The serial line's end of the ECU port: the program's serial control, read
// at the pace of receive_pace.h.
#include "ecu/ecu_port.h"
#include "ecu/receive_rest.h"

class Comm_Port;

class Serial_End : public Ecu_Port {
    Q_OBJECT
public:
    explicit Serial_End(Comm_Port& port);

    bool Is_Open() const override;
    bool Output(const std::string& bytes) override;
    int Bytes_Waiting() override;
    bool Holds(int count) override;
    std::string Input(int count) override;
    std::string Peek(int count) override;
    int Clear_Input() override;
    uint64_t Bytes_Taken() const override;
    bool Wait_For_Input(int ms) override;
    void Hand_Over_Waiting() override;

    // The rest between receive events of a streaming line (see receive_pace.h);
    // 0 (the default) hands over every arrival.
    void Set_Receive_Rest(int ms) { rest_.Set_Rest_Ms(ms); }
    bool Resting() const { return rest_.Resting(); }

private:
    Comm_Port& port_;
    Receive_Rest rest_;
};
