/*
 * Forwards the port interface to the serial control and tells the receive rest of arrivals and
 * writes, so that callers need not pace their reading themselves.
 */
#include "ecu/serial_end.h"

#include "platform/comm_port.h"

Serial_End::Serial_End(Comm_Port& port) : port_(port), rest_(port)
{
    // The signal goes out first, so directly connected listeners can take the waiting bytes before
    // a rest begins.
    connect(&port_, &Comm_Port::OnComm, this, [this] {
        if (port_.CommEvent() == Comm_Port::Event_Receive)
            emit Data_Arrived();
        rest_.After_Receive();
    });
}

bool Serial_End::Is_Open() const { return port_.PortOpen(); }

bool Serial_End::Output(const std::string& bytes)
{
    // Has to precede the write: it ends a rest under way and starts the hold-off.
    rest_.Before_Output();
    return port_.Output(bytes);
}

int Serial_End::Bytes_Waiting() { return port_.InBufferCount(); }
bool Serial_End::Holds(int count) { return port_.Holds(count); }

std::string Serial_End::Input(int count) { return port_.Take(count); }

std::string Serial_End::Peek(int count) { return port_.Peek(count); }
int Serial_End::Clear_Input() { return port_.Clear_Input(); }
uint64_t Serial_End::Bytes_Taken() const { return port_.Bytes_Taken(); }
bool Serial_End::Wait_For_Input(int ms) { return port_.Wait_For_Input(ms); }

void Serial_End::Hand_Over_Waiting() { rest_.End_Now(); }
