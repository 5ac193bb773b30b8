#pragma once
// The program's serial control: raw 8N1 over termios with the properties the
// program was written against (CommPort, Settings, PortOpen, InputLen, the
// buffer sizes and thresholds, Input, Output, CommEvent and the OnComm event).
#include <cstdint>
#include <string>
#include <termios.h>
#include <QObject>

#include "platform/byte_queue.h"

class QSocketNotifier;

class Comm_Port : public QObject {
    Q_OBJECT
public:
    // CommEvent values the program tests.
    static constexpr int Event_Receive = 2;

    // Why an operation was refused.
    // Gone: the open port's device went away (unplugged, or the line hung up).
    enum class Refusal { None, Missing, Not_Permitted, In_Use, Not_A_Port, Bad_Settings, Bad_Port_Number, Io_Error, Gone };

    explicit Comm_Port(QObject* parent = nullptr);
    ~Comm_Port() override;

    int CommPort() const { return comm_port_; }
    bool Set_CommPort(int number); // refused while open or outside 1-255

    const std::string& Settings() const { return settings_; }
    bool Set_Settings(const std::string& text); // "<baud>,N,8,1"; applied at once when open

    // False too once the device went away: a hang-up, or a read or write that
    // failed as only a vanished device does, closes the port at once (what
    // came before it stays readable), Last_Refusal says Gone and Device_Gone
    // is raised. Every wait on the port then ends at once.
    bool PortOpen() const { return fd_ >= 0; }
    bool Set_PortOpen(bool open);

    int InputLen() const { return input_len_; }
    void Set_InputLen(int length) { input_len_ = length < 0 ? 0 : length; }
    int InBufferSize() const { return in_buffer_size_; }
    void Set_InBufferSize(int size) { in_buffer_size_ = size < 1 ? 1 : size; }
    int OutBufferSize() const { return out_buffer_size_; }
    void Set_OutBufferSize(int size) { out_buffer_size_ = size < 1 ? 1 : size; }
    int RThreshold() const { return r_threshold_; }
    void Set_RThreshold(int count) { r_threshold_ = count < 0 ? 0 : count; }
    int SThreshold() const { return s_threshold_; }
    void Set_SThreshold(int count) { s_threshold_ = count < 0 ? 0 : count; }

    // Bytes waiting; first takes what the system holds, so polled waits see
    // bytes without the event loop.
    int InBufferCount();
    // True when `count` bytes or more wait; what the system holds is taken in
    // only when the queue holds fewer.
    bool Holds(int count);
    // InBufferCount = 0: the waiting bytes are thrown away; returns how many.
    int Clear_Input();
    // Up to InputLen bytes (all when InputLen is 0); empty when none wait.
    std::string Input();
    // Up to `count` bytes, whatever InputLen says; what the system holds is
    // taken in only when the queue holds fewer.
    std::string Take(int count);
    // The first `count` waiting bytes, left waiting.
    std::string Peek(int count);
    // Every byte taken from the port since it was made (read or thrown away):
    // where in the stream the next byte stands.
    uint64_t Bytes_Taken() const { return queue_.Taken(); }
    // Writes every byte; false when the port is closed or the write fails.
    bool Output(const std::string& bytes);

    int CommEvent() const { return comm_event_; }

    // Every byte read from the system so far, taken or waiting.
    uint64_t Bytes_Seen() const { return queue_.Taken() + queue_.Size(); }
    // The bytes the port holds, without asking the system for more.
    int Queued() const { return static_cast<int>(queue_.Size()); }
    // While held, the line is not watched: what the device sends waits in
    // the system's buffer and raises nothing until it is released (or the
    // program reads). For a reader that takes several frames a wake.
    void Hold_Watch(bool held);
    // Raises the receive event for every whole frame that waits, one after
    // the other in this wake; it stops where a handler takes nothing.
    void Raise_Waiting();

    // Blocks up to `ms` for more bytes to arrive; true when some did.
    bool Wait_For_Input(int ms);

    // The device this port number opens and the reason of the last refusal.
    std::string Device_Path() const;
    Refusal Last_Refusal() const { return refusal_; }
    QString Refusal_Text() const;

    // The line speed of a settings text, 0 when it is not one the port takes.
    static int Baud_Of_Settings(const std::string& text);
    // The bits a byte takes on the line at those settings (start, data,
    // parity, stop), 0 likewise.
    static int Bits_Per_Byte_Of_Settings(const std::string& text);

signals:
    // Raised when RThreshold or more bytes wait (CommEvent is then Event_Receive).
    void OnComm();
    // Raised once when the open port's device went away, from whatever code
    // found it out (a read, a wait, a write): a listener that acts on the
    // program's windows does so from the event loop, not from here.
    void Device_Gone();
    // Raised at each wake by the line, after the system's bytes were taken
    // in and before the receive event: how many came.
    void Woken(quint64 bytes);
    // Raised at every close: asked for (open or not), or the device went away.
    void Closed();

private:
    void Drain();
    // Lets the system's bytes in again once the queue has room.
    void Room_Made();
    void On_Readable();
    // Raises the receive event while RThreshold bytes wait: for the first
    // `at_once` bytes one raise after the other, for any beyond from the
    // event loop.
    void Raise_Receive_If_Due(size_t at_once = 0);
    bool Apply_Line_Settings();
    // Closes the port; what waits is thrown away unless `keep_input`.
    void Close_Fd(bool keep_input = false);
    // The device went away: the port closes and says so.
    void Lose_Device(int os_error);
    void Refuse(Refusal why, int os_error = 0);

    int comm_port_ = 1;
    std::string settings_ = "9600,N,8,1";
    int input_len_ = 0;
    int in_buffer_size_ = 1024;
    int out_buffer_size_ = 512;
    int r_threshold_ = 0;
    int s_threshold_ = 0;
    int comm_event_ = 0;

    int fd_ = -1;
    bool hung_up_ = false; // the device went away: the port closes without touching it
    Byte_Queue queue_;
    QSocketNotifier* notifier_ = nullptr;
    bool raising_ = false;
    bool recheck_posted_ = false;
    bool watch_held_ = false;
    Refusal refusal_ = Refusal::None;
    int refusal_errno_ = 0;
    std::string open_path_;
    // The line settings the device had when opened, put back at close.
    termios found_settings_{};
    bool found_settings_known_ = false;
};
