#pragma once
// The serial line's receive pace (receive_pace.h says what it does and why)
// carried out on the port: the rest's timer, the screens' beat, and the
// port's wakes, writes and closes.
#include <cstdint>
#include <QObject>

#include "ecu/receive_pace.h"

class Comm_Port;
class QTimer;

class Receive_Rest : public QObject {
public:
    explicit Receive_Rest(Comm_Port& port);

    // The usual rest between receive events; 0 (the default) hands over
    // every arrival.
    void Set_Rest_Ms(int ms);
    int Rest_Ms() const { return pace_.Rest_Ms(); }
    bool Resting() const { return pace_.Resting(); }
    // A receive event was served: a rest may begin.
    void After_Receive();
    // A write is about to go out: the rest ends, and the frames that show
    // what was sent are handed over as they come.
    void Before_Output();
    // Ends a rest now: what came in it is handed over at once, and the next
    // rest begins as after any other. While no whole frame waits (nothing
    // came yet, or part of a frame) the rest goes on.
    void End_Now();

private:
    Pace_Line Line() const;
    // The port watches its line unless the pace holds it.
    void Watch();
    void On_Timer();
    void End_Rest();
    // Ends the rest whose bytes were read since `seen` (the port's
    // Bytes_Seen) and hands them over.
    void Finish(uint64_t seen);

    Comm_Port& port_;
    Receive_Pace pace_;
    QTimer* timer_;
};
