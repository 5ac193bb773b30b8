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
class QTimer;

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
    // A streaming reader's rest ends, and none begins for the line's time of
    // a few frames: the frames that show what was sent are raised as they come.
    bool Output(const std::string& bytes);

    int CommEvent() const { return comm_event_; }

    // A streaming reader's rest: after a receive event raised from the event
    // loop itself, the port leaves the line alone for `ms` of the program's
    // clock, then raises for everything that came meanwhile, so one wake
    // serves several frames. Where a paced window is shown the rest runs to
    // the screens' next beat instead, at any line speed; a rest of its own
    // length applies only where the line brings RThreshold bytes at least
    // twice within it. No rest is taken while code serves events in a wait
    // of its own (that code wants each frame as it comes). A rest that
    // brought nothing ends it: the next bytes raise at once; one that
    // brought less than RThreshold bytes goes on. 0 (the default) raises on
    // every arrival.
    void Set_Receive_Rest(int ms);
    int Receive_Rest() const { return rest_ms_; }
    bool Resting() const { return resting_; }
    // Ends a rest now: what came in it is raised at once, and the next rest
    // begins as after any other. While fewer than RThreshold bytes wait
    // (nothing came yet, or part of a frame) the rest goes on.
    void End_Rest_Now();

    // Blocks up to `ms` for more bytes to arrive; true when some did.
    bool Wait_For_Input(int ms);

    // The device this port number opens and the reason of the last refusal.
    std::string Device_Path() const;
    Refusal Last_Refusal() const { return refusal_; }
    QString Refusal_Text() const;

    // The line speed of a settings text, 0 when it is not one the port takes.
    static int Baud_Of_Settings(const std::string& text);

signals:
    // Raised when RThreshold or more bytes wait (CommEvent is then Event_Receive).
    void OnComm();
    // Raised once when the open port's device went away, from whatever code
    // found it out (a read, a wait, a write): a listener that acts on the
    // program's windows does so from the event loop, not from here.
    void Device_Gone();

private:
    void Drain();
    // Lets the system's bytes in again once the queue has room.
    void Room_Made();
    void On_Readable();
    // Raises the receive event while RThreshold bytes wait: for the first
    // `at_once` bytes one raise after the other, for any beyond from the
    // event loop.
    void Raise_Receive_If_Due(size_t at_once = 0);
    // Whether a rest is taken: `to_beat` when it would run to the screens' beat.
    bool Rest_Applies(bool to_beat) const;
    // What the line carries in `ms` at its settings, and in the usual rest; 0
    // when unknown.
    int64_t Line_Bytes_In(int ms) const;
    int64_t Line_Bytes_In_Rest() const;
    // The line's time for `bytes` at its settings, rounded up; 0 when unknown.
    int64_t Line_Ms_For(int64_t bytes) const;
    void Unrest_After_Output();
    // Every byte read from the system so far, taken or waiting.
    uint64_t Bytes_Seen() const { return queue_.Taken() + queue_.Size(); }
    void Rest_After_Receive();
    void On_Beat();
    void On_Rest_Timer();
    void End_Rest();
    // Ends the rest whose bytes were read since `seen` (Bytes_Seen) and
    // raises them.
    void Finish_Rest(uint64_t seen);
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
    int rest_ms_ = 0;
    bool resting_ = false;
    bool catching_up_ = false; // the last rest brought more than the line carries in one
    bool ending_rest_ = false; // the frames of a rest are being raised
    int64_t rest_until_ms_ = 0;
    int rest_taken_ms_ = 0;
    int64_t unrested_until_ms_ = 0; // no rest begins before this, after a write; 0: none held off
    int beats_to_rest_ = -1; // the screens' beats the rest still waits; -1: a rest of its own length
    QTimer* rest_timer_ = nullptr;
    Refusal refusal_ = Refusal::None;
    int refusal_errno_ = 0;
    std::string open_path_;
    // The line settings the device had when opened, put back at close.
    termios found_settings_{};
    bool found_settings_known_ = false;
};
