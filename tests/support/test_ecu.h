#pragma once
// A complete ECU at the master side of a pseudo-terminal. The program opens
// the slave side as its serial port; this object streams frames at its own
// line speed, carries out the command letters on its chip memory and answers
// the bulk protocols, on a thread of its own. Every public member is safe to
// call from any thread.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ecu/ecu_frame.h"
#include "logging/ecu_log_file.h" // Ecu_Log_Size
#include "support/pty_pair.h"

enum class Ecu_Kind {
    Three_Chip,   // trig, fuel and aux chips (codes 10, 30, 40)
    Single_Chip,  // one fuel chip (code 50 or 60); "X", "Y", "W" change nothing
    Short_Frames, // the variant with 51-byte frames, each ending "T"
    Other_Stream, // a repeating byte pattern that shows neither frame layout
    Noise,        // bytes that never contain "T"
};

enum class Ecu_Chip { Trig = 0, Fuel = 1, Aux = 2 };

enum class Bulk_Mode { None, Chip_Read, Chip_Write, Log_Upload };

struct Test_Ecu_Options {
    Ecu_Kind Kind = Ecu_Kind::Three_Chip;
    int Baud = 57600;                     // 19200, 38400, 57600, 115200 or 230400
    // For Ecu_Kind::Single_Chip: 50 or 60, or any other byte for a unit of
    // unknown model (it streams that code and steps like a non-fuel chip).
    int Single_Chip_Code = Chip_Single_A;
    Ecu_Chip Start_Chip = Ecu_Chip::Fuel;
    int Start_Page = 0;                   // 0-64: every frame from the first shows it
    bool Paced = true;                    // false: as fast as the pty takes
    bool Streaming = true;
    // Other_Stream: the repeating bytes. Empty: a period of 173 bytes with "T"
    // at positions 86 and 173 (counted from 1), each after a chip code, and
    // nowhere else.
    std::string Pattern;
    // A bulk mode ends after this long without a byte; 0: never, as a real
    // ECU, which waits inside its read or write for ever.
    int Bulk_Timeout_Ms = 3000;
    // As a real ECU, which sees neither the program's port close nor the
    // adapter pulled: a bulk mode lasts through both (bytes on their way are
    // lost), and Unplug() and Plug_In() leave the ECU where it stood, since
    // it has power of its own. Off: a closed port or Unplug() ends a bulk
    // mode as aborted, and Plug_In() starts the ECU as after power-up.
    bool Bulk_Lasts_Through_Line = false;
    // What comes while the program's line speed differs from the ECU's: by
    // default never a "T"; with this set any byte value, "T" included, as on
    // a real line.
    bool Garbage_Holds_Every_Byte = false;
    // Starts that garbage (and a Noise device's bytes) elsewhere; 0 keeps the
    // one sequence every device shares.
    uint32_t Garbage_Seed = 0;
};

// The options of an ECU as a real one behaves: its bulk modes outlast any
// silence, the program's port closing and the adapter pulled.
Test_Ecu_Options Real_Ecu_Options(int baud = 57600);

class Test_Ecu {
public:
    explicit Test_Ecu(Test_Ecu_Options options = {});
    ~Test_Ecu(); // stops the thread and closes the master
    Test_Ecu(const Test_Ecu&) = delete;
    Test_Ecu& operator=(const Test_Ecu&) = delete;

    // The path the program opens as its serial port: a link in a folder of
    // its own to the pseudo-terminal's slave, which goes away on Unplug() and
    // points at a fresh one after Plug_In(), as a USB adapter's device node does.
    std::string Device_Path() const;
    // The slave of the pseudo-terminal plugged in now (another one after each
    // Plug_In()); for tests that keep to one line.
    std::string Slave_Path() const;

    // --- memory and live values (chip is ignored by a single-chip ECU: it has only Fuel)
    void Set_Memory(Ecu_Chip chip, int address, uint8_t value); // address 0-2047
    void Set_Cell(Ecu_Chip chip, int page, int cell, uint8_t value);
    void Set_Page(Ecu_Chip chip, int page, const std::string& bytes); // up to 32 bytes
    void Set_Chip_Image(Ecu_Chip chip, const std::string& image);    // up to 2048 bytes
    // A live value by its frame position (64, 66-75, 77-79, 81-83); false for
    // any other position. Without a chip it is set for all three.
    bool Set_Live_Byte(int position, uint8_t value);
    bool Set_Live_Byte(Ecu_Chip chip, int position, uint8_t value);
    void Set_Log_Buffer(const std::string& log); // up to 53,248 bytes, the rest zeros

    // --- what the ECU shows. These are the ECU moving by itself, with no
    // command from the program (its firmware moves its own cursor or page):
    // they take effect at once, no lag, and the next frame shows them.
    void Select_Page(int page);     // 0-64
    void Set_Cursor(int cell);      // 0-64
    void Set_Range_Mode(char mode); // '0', '1' or '2'
    void Select_Chip(Ecu_Chip chip);
    // From now on the first `count` cells (0-32) of that page go up by one
    // (255 wraps to 0) with every frame period, as a chip writing its log
    // does: a page on show changes under the program with no command. 0 ends
    // it; another call for the same chip and page replaces the count.
    void Set_Self_Changing_Cells(Ecu_Chip chip, int page, int count);

    // --- power. An ECU switched off sends nothing and ignores what it
    // receives (Received() still shows it). It comes back where it starts on
    // power-up: fuel chip, page 0, cursor 0, range mode '0', streaming (also
    // after Stop_Streaming() or a cut frame). The chips' memory, their stored
    // maps, the log buffer and live values are kept; commands not yet carried
    // out (lag) and a bulk transfer under way are lost.
    void Power_Cycle(int off_ms);
    // Drops what it wrote that is still on its way to the program (the
    // kernel may hold it back for long on a loaded machine): what the program
    // has not yet received never comes. What it did receive stays readable.
    void Discard_On_Its_Way();
    // Power-cycles the moment it receives the nth `command` byte counted from
    // this call (bytes lost on the line or garbled by the speed do not count);
    // that byte and what follows while it is off are not carried out. Once
    // armed, it fires once; nth < 1 disarms.
    void Power_Cycle_On_Received(char command, int nth, int off_ms);
    // Moves the cursor to `cell` by itself right after it carried out the
    // nth `command` byte counted from this call, before its next frame. Once
    // armed, it fires once; nth < 1 disarms.
    void Move_Cursor_After(char command, int nth, int cell);
    // The same for its page: it shows `page` (0-64) by itself right after the
    // nth `command` byte, its cursor where it was.
    void Select_Page_After(char command, int nth, int page);
    int Power_Cycles() const; // power cycles so far, either way

    // --- the line
    void Stop_Streaming();   // the ECU falls silent (no frames, no bulk answers)
    void Resume_Streaming();
    void Drop_Next_Bytes(int count);                        // lost on the line
    // The next answer of a bulk transfer leaves `ms` late, with what it
    // answered meanwhile: a busy machine's kernel holds a line's bytes back.
    void Hold_Next_Answer(int ms);
    // The next byte of this value that the program sends is lost on the line:
    // Received() shows it, but the ECU never carries it out.
    void Lose_Next_Received(uint8_t value);
    void Insert_Before_Next_Frame(const std::string& bytes); // goes out just before the next frame
    // Received commands take effect only after this many further frames.
    void Set_Lag_Frames(int frames);
    // ... or, by time, with the first frame this long after they came (a
    // radio link's round trip); both may be set.
    void Set_Lag_Ms(int ms);
    // The ECU receives the command byte but does nothing with it (nor counts
    // it), as a unit with a broken command would; outside bulk transfers.
    void Ignore_Command(uint8_t command, bool ignore = true);
    void Set_Baud(int baud);
    void Set_Paced(bool paced);
    // The next chip write stores `value` at `address` whatever came for it,
    // as a worn chip cell would.
    void Misstore_Next_Write(int address, uint8_t value);
    // From now on, once a chip write has ended the ECU stores its image for
    // `ms`: it sends nothing meanwhile and what it receives is lost. 0 ends it.
    void Store_After_Write(int ms);
    // The next frame goes out with only its first `keep` bytes, then the ECU
    // falls silent as if cut off; a Hang_Up() after it hangs up mid-frame.
    void Cut_Next_Frame(int keep);
    // Closes the master for good: the program's port sees a hang-up.
    // Device_Path() goes away as with Unplug(), and no Plug_In() follows.
    void Hang_Up();
    // The adapter is pulled, whatever is under way: Device_Path() goes away
    // and the master closes. The program's open port then sees what a pulled
    // USB adapter gives it: poll() reports POLLHUP (with POLLERR and POLLIN,
    // so a read notifier fires), read() returns 0 at once (bytes not yet read
    // are gone), write() fails with EIO, and opening the path again fails
    // with ENOENT. The program's Comm_Port takes the end of file (or the
    // failed write) as the device gone and closes, and refuses a reopen as
    // Missing. A bulk transfer under way ends as aborted (unless
    // Bulk_Lasts_Through_Line).
    void Unplug();
    // A fresh pseudo-terminal, Device_Path() pointing at it again (its slave
    // may have another name), the ECU streaming as after power-up with its
    // memory kept (with Bulk_Lasts_Through_Line: where it stood, a bulk mode
    // still running). Nothing while plugged in or after Hang_Up().
    void Plug_In();
    bool Plugged_In() const;
    // While the returned lock lives the ECU neither reads nor sends, as on a
    // machine too busy to run it: what the program does meanwhile is all on
    // the line when it looks again.
    [[nodiscard]] std::unique_lock<std::mutex> Hold_Line() const;

    // --- observers
    // Every byte received, in order. Bytes that came while the program's line
    // speed differed from the ECU's (garbled) or while it was switched off are
    // recorded but not carried out.
    std::string Received() const;
    void Clear_Received();
    bool Wait_For_Received(const std::function<bool(const std::string&)>& condition, int timeout_ms) const;
    bool Wait_For_Received(const std::string& needle, int timeout_ms) const;
    // Frames put on the line (also those a test had dropped); none while the
    // slave is closed, the speeds differ, streaming is stopped, a bulk mode
    // runs, the ECU is switched off or unplugged.
    int64_t Frames_Sent() const;
    // Writes that lost bytes because the program had left the line unread
    // until its buffer was full: on a busy machine each damages a frame.
    int Overflows() const;
    // CPU the ECU's own thread spent in bulk transfers that ended, in seconds
    // (benchmarks tell its part of a transfer's time).
    double Bulk_Cpu_Seconds() const;
    // Waits until `count` more frames than now have gone out.
    bool Wait_For_Frames(int64_t count, int timeout_ms) const;
    // The speed the program set on its side of the line; 0 when not one of the usual rates.
    int Program_Baud() const;
    int Command_Count(uint8_t command) const; // commands carried out, by byte
    int Keep_Config_Count() const;            // "J"
    int Escape_Count() const;                 // "E"
    // The image stored by "A" (slot 1) or "M" (slot 2) on that chip, if any.
    std::optional<std::string> Stored_Map(Ecu_Chip chip, int slot) const;
    std::string Chip_Image(Ecu_Chip chip) const;
    uint8_t Memory(Ecu_Chip chip, int address) const;
    std::string Log_Buffer() const;
    int Page() const;
    int Cursor() const;
    char Range_Mode() const;
    Ecu_Chip Selected_Chip() const;
    int Chip_Code() const;
    Bulk_Mode Bulk() const;
    int Bulk_Completed(Bulk_Mode mode) const; // transfers that ran to their end
    int Bulk_Aborted(Bulk_Mode mode) const;   // ended by silence or a closed port
    // The 86-byte frame the ECU would send now.
    std::string Current_Frame() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Chip_State {
        std::array<uint8_t, Chip_Size> Memory{};
        std::array<uint8_t, Frame_Length> Live{};
        std::array<std::optional<std::string>, 2> Maps;
    };
    struct Queued_Byte {
        uint8_t Value;
        int64_t Due_Tick;
        Clock::time_point Due_At;
    };

    void Run();
    void Wake() const;
    bool Read_Input(int master, Clock::time_point now);
    void Receive_Byte(uint8_t value, Clock::time_point now);
    void Drain_Queue();
    void Tick();
    void Execute(uint8_t value);
    void Execute_Bulk(uint8_t value);
    void Start_Bulk(Bulk_Mode mode);
    void End_Bulk(bool completed);
    void Step(int delta);
    void Power_Off(std::chrono::milliseconds off);
    void Power_On();
    void Change_Cells_By_Themselves();
    void Forget_Work_Under_Way();
    std::string Next_Chunk(bool& is_frame);
    std::string Build_Frame() const;
    std::string Build_Short_Frame() const;
    std::string Garbage(size_t count, bool every_byte);
    void Write_Out(int master, std::string bytes, bool keep_rest);
    std::chrono::nanoseconds Line_Time(size_t bytes) const;
    int Read_Program_Baud(int master) const;
    int Chunk_Length() const;
    Chip_State& Chip(Ecu_Chip chip);
    const Chip_State& Chip(Ecu_Chip chip) const;
    int Chip_Code_Locked() const;
    bool Fuel_Family() const;
    bool Speeds_Match() const { return program_baud_ == baud_; }

    struct Self_Changing {
        Ecu_Chip Chip;
        int Page;
        int Count;
    };

    std::unique_ptr<Pty_Pair> pty_; // replaced by Plug_In(), under the mutex
    std::string device_folder_;
    std::string device_path_;
    const Ecu_Kind kind_;
    const int single_chip_code_;
    const std::string pattern_;
    const std::chrono::milliseconds bulk_timeout_; // 0: none
    const bool bulk_lasts_through_line_;
    const bool garbage_every_byte_;
    int wake_fd_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;

    // ECU state
    std::array<Chip_State, 3> chips_;
    std::string log_;
    Ecu_Chip chip_ = Ecu_Chip::Fuel;
    int page_ = 0;
    int cursor_ = 0;
    char range_mode_ = '0';
    std::array<int, 256> command_counts_{};
    std::array<bool, 256> ignored_{};
    std::array<bool, 256> lose_next_{};
    std::vector<Self_Changing> self_changing_;

    // power
    bool powered_ = true;
    Clock::time_point power_on_at_;
    int power_cycles_ = 0;
    int cycle_command_ = -1; // the byte that power-cycles; -1: none
    int cycle_left_ = 0;     // such bytes still to come, the last one included
    int cycle_off_ms_ = 0;
    int move_command_ = -1; // the byte after which the cursor or page moves by itself; -1: none
    int move_left_ = 0;
    int move_to_ = -1;      // the cell it moves to; -1: the cursor stays
    int move_to_page_ = -1; // the page it shows then; -1: the page stays
    int store_ms_ = 0;
    Clock::time_point stored_at_; // the end of the storing under way

    // bulk transfers
    Bulk_Mode bulk_ = Bulk_Mode::None;
    int bulk_index_ = 0;
    bool bulk_started_ = false; // the upload has had its first "."
    Clock::time_point bulk_last_byte_;
    std::array<int, 4> bulk_completed_{};
    std::array<int, 4> bulk_aborted_{};
    double bulk_cpu_at_start_ = 0;
    double bulk_cpu_ = 0;

    // the line
    int baud_;
    bool paced_;
    bool streaming_;
    bool quit_ = false;
    bool slave_open_ = false;
    bool plugged_in_ = true;
    uint64_t line_generation_ = 0;   // one more with each Unplug() and Plug_In()
    uint64_t worker_generation_ = 0; // the generation the worker has taken up
    int program_baud_ = 0;
    bool speed_known_ = false; // program_baud_ was read while the line stayed open
    Clock::time_point speed_seen_at_;
    int drop_count_ = 0;
    std::chrono::milliseconds hold_next_answer_{0};
    Clock::time_point answers_held_until_{};
    int lag_frames_ = 0;
    int lag_ms_ = 0;
    int cut_keep_ = -1; // the next frame's bytes that go out; -1: all of them
    int misstore_address_ = -1;
    uint8_t misstore_value_ = 0;
    std::string insert_;
    std::string replies_;  // bulk answers waiting to go out
    std::string pending_;  // rest of a chunk waiting for room (fast mode)
    std::deque<Queued_Byte> queue_;
    int64_t ticks_ = 0;
    int64_t frames_sent_ = 0;
    int overflows_ = 0;
    size_t pattern_pos_ = 0;
    uint32_t noise_state_;
    Clock::time_point next_deadline_;
    std::string received_;

    std::once_flag stopped_;
    std::thread worker_;
};
