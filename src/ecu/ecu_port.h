#pragma once
// One port, two ends: the serial link reaches the ECU through this, whether
// the ECU is at the far end of the serial line or is the simulated one.
// Offline work swaps which end is live; the link never asks which it is.
#include <cstdint>
#include <functional>
#include <string>
#include <QObject>

class Ecu_Port : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool Is_Open() const = 0;
    // Sends every byte; false when the port is closed or the write failed.
    virtual bool Output(const std::string& bytes) = 0;
    // Bytes waiting to be read.
    virtual int Bytes_Waiting() = 0;
    // True when `count` bytes or more wait. The bytes already taken in answer
    // first; the line is asked only when they fall short (on the receive path
    // a frame's bytes are in hand when it is announced).
    virtual bool Holds(int count) { return Bytes_Waiting() >= count; }
    // Takes up to `count` waiting bytes.
    virtual std::string Input(int count) = 0;
    // The first `count` waiting bytes, left waiting.
    virtual std::string Peek(int count) = 0;
    // Throws away every waiting byte; returns how many.
    virtual int Clear_Input() = 0;
    // Every byte taken (read or thrown away) since the end was made: where in
    // the stream the next byte stands.
    virtual uint64_t Bytes_Taken() const = 0;
    // Blocks up to `ms` for more bytes; true when some came. Never serves the
    // event queue.
    virtual bool Wait_For_Input(int ms) = 0;
    // A real ECU reads some values inside a chip write as commands, so the
    // writer puts neighbours in their place; an end that takes the bytes as
    // plain data (the simulated ECU's memory) keeps the file's values.
    virtual bool Chip_Write_Reads_Commands() const { return true; }
    // Announces now, not at the end of the line's rest, the frames that wait:
    // for a reader that takes the newest frame at a pace of its own.
    virtual void Hand_Over_Waiting() {}

signals:
    // Raised from the event loop once a whole frame's bytes or more wait.
    void Data_Arrived();

protected:
    // Raises Data_Arrived from the event loop, once for every call made
    // before it runs, if `still_due` holds then.
    void Announce_Later(std::function<bool()> still_due);

private:
    bool announce_pending_ = false;
};
