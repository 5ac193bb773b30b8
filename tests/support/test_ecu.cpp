/*
 * Simulates an ECU at the far end of a serial line: a worker thread holds a pseudo-terminal's
 * master, streams frames at line speed and obeys the command bytes the program writes. Bytes pass
 * from Read_Input through Receive_Byte into a queue, and Drain_Queue hands them to Execute once
 * their lag is over; what they change shows in the next frame built. Bulk modes replace the frames
 * by an exchange of single bytes. mutex_ guards the state that tests and worker share, changed_
 * wakes waiting tests, and Wake cuts the worker's sleep short.
 */
#include "support/test_ecu.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "support/frame_builder.h"
#include "support/wait_bound.h"

namespace {
constexpr int Last_Fuel_Map_Page = 53; // fuel rows 0-26: pages 0-53
constexpr int Max_Cell_Command = 64;
constexpr int First_Page_Command = 97;
constexpr int Last_Page_Command = First_Page_Command + 64;
constexpr auto Closed_Poll_Interval = std::chrono::milliseconds(2);
constexpr auto Blocked_Poll_Interval = std::chrono::milliseconds(50);
constexpr auto Bulk_Speed_Look_Interval = std::chrono::milliseconds(1);

// Set_Live_Byte refuses positions outside these ranges and Build_Frame skips them, so both agree
// on which bytes come from a chip's Live array.
bool Is_Live_Position(int position)
{
    return position == Frame_Byte::Load_Site
        || (position >= Frame_Byte::Rpm_Period_Hi && position <= Frame_Byte::Ignition_Raw)
        || (position >= Frame_Byte::Rpm_Period_Lo && position <= Frame_Byte::Map_Raw)
        || (position >= Frame_Byte::Analog2_Raw && position <= Frame_Byte::Accel_Count);
}

// termios speeds are codes, not plain numbers to rely on. A speed missing here gives 0, which
// cannot equal baud_, since the constructor and Set_Baud keep that positive.
int Baud_Of(speed_t speed)
{
    switch (speed) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

std::string Default_Pattern()
{
    // The markers at 85 and 172 split the 173 bytes into runs of 86 and 87, each ending on its
    // marker.
    std::string pattern(173, '\0');
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(0x80 + i % 80); // never "T"
    // Each "T" follows a chip code and a range mode where a frame has them,
    // so reads that end on it look like frames; the two halves differ in length.
    for (size_t end : {size_t{85}, size_t{172}}) {
        pattern[end - 1] = static_cast<char>(Chip_Fuel);
        pattern[end - 9] = '0';
        pattern[end] = End_Marker_Char;
    }
    return pattern;
}

// A folder of its own for the device link, as /dev is the adapter's.
std::string Make_Device_Folder()
{
    // mkdtemp writes the final name over the X's, so the string must be writable and holds the
    // real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "test-ecu-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("Test_Ecu: no folder for the device link: " + std::string(std::strerror(errno)));
    return pattern;
}

size_t Mode_Index(Bulk_Mode mode) { return static_cast<size_t>(mode); }

// Bulk modes start and end on the worker thread: its own CPU clock.
double Worker_Cpu_Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The xorshift state a seed starts from: spread over all bits, never zero.
uint32_t Noise_Start(uint32_t seed)
{
    // An xorshift state of zero would stay zero for good, hence the fallback to 1. The product
    // wraps modulo 2 to the 32nd; seed 0 starts from the first constant itself.
    const uint32_t state = 0x2545F491u ^ (seed * 0x9E3779B9u);
    return state != 0 ? state : 1;
}
} // namespace

// A timeout of 0 turns off the end by silence, and the second setting keeps a bulk mode open
// across a closed port or a pulled cable. What still ends it is its own completion or a loss of
// power.
Test_Ecu_Options Real_Ecu_Options(int baud)
{
    Test_Ecu_Options options;
    options.Baud = baud;
    options.Bulk_Timeout_Ms = 0;
    options.Bulk_Lasts_Through_Line = true;
    return options;
}

// Options out of range are replaced, not refused: a Baud of 0 or less becomes 57600, a negative
// bulk timeout becomes 0, meaning none, and an empty Pattern gives way to the default, as
// Next_Chunk takes a remainder by its length.
Test_Ecu::Test_Ecu(Test_Ecu_Options options)
    : pty_(std::make_unique<Pty_Pair>()),
      device_folder_(Make_Device_Folder()),
      device_path_(device_folder_ + "/ttyUSB0"),
      kind_(options.Kind),
      single_chip_code_(options.Single_Chip_Code),
      pattern_(options.Pattern.empty() ? Default_Pattern() : options.Pattern),
      bulk_timeout_(std::max(0, options.Bulk_Timeout_Ms)),
      bulk_lasts_through_line_(options.Bulk_Lasts_Through_Line),
      garbage_every_byte_(options.Garbage_Holds_Every_Byte),
      log_(Ecu_Log_Size, '\0'),
      baud_(options.Baud > 0 ? options.Baud : 57600),
      paced_(options.Paced),
      streaming_(options.Streaming),
      noise_state_(Noise_Start(options.Garbage_Seed))
{
    // A single-chip ECU has nothing to select, so Start_Chip is left unused there.
    if (kind_ != Ecu_Kind::Single_Chip)
        chip_ = options.Start_Chip;
    page_ = std::clamp(options.Start_Page, 0, Max_Cell_Command);
    if (symlink(pty_->Slave_Path().c_str(), device_path_.c_str()) != 0) {
        // A throw here skips the destructor, so the folder is removed by hand; errno is kept first
        // because rmdir may change it.
        const int error = errno;
        rmdir(device_folder_.c_str());
        throw std::runtime_error("Test_Ecu: linking the device: " + std::string(std::strerror(error)));
    }
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, because Run uses the link, the descriptors and the state set up above from its
    // first pass on.
    worker_ = std::thread([this] { Run(); });
}

// Hang_Up joins the worker before the descriptor it sleeps on is closed, and removes the device
// link, without which rmdir would find the folder not empty.
Test_Ecu::~Test_Ecu()
{
    Hang_Up();
    if (wake_fd_ >= 0)
        close(wake_fd_);
    rmdir(device_folder_.c_str());
}

std::string Test_Ecu::Device_Path() const { return device_path_; }

// Locked because Plug_In replaces pty_. The answer may differ after a replug, while Device_Path
// keeps its name.
std::string Test_Ecu::Slave_Path() const
{
    std::lock_guard lock(mutex_);
    return pty_->Slave_Path();
}

// ---------------------------------------------------------------- worker

void Test_Ecu::Wake() const
{
    // The eventfd keeps its count until it is read, so a call made just before the worker goes to
    // sleep still ends that sleep.
    if (wake_fd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
    }
}

// One pass looks at the line, takes input, ends a stale bulk mode, sends answers, sends what is
// due and then sleeps. The mutex is held for the whole pass and let go only around ppoll, so a
// test finds the state as it stands between passes.
void Test_Ecu::Run()
{
    // A device's bytes come on time whatever the computer is doing: the line
    // runs ahead of a busy machine, as a real adapter's does. Allowed only
    // with the right to raise priority; without it the line keeps the usual one.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
    std::unique_lock lock(mutex_);
    next_deadline_ = Clock::now();
    // What the last sleep saw on the line; unknown after a sleep that did not
    // watch it (a closed slave).
    bool line_seen = false;
    short line_events = 0;
    uint64_t generation = worker_generation_; // an Unplug() may come before this thread runs
    while (!quit_) {
        // -1 while unplugged. What the sleep saw on a line since pulled or
        // replaced is not this line's (its descriptor may even be reused).
        const int master = pty_->Master_Fd();
        // This is the answer Unplug waits for: the worker is out of ppoll here and no longer holds
        // the old master.
        if (generation != line_generation_) {
            generation = line_generation_;
            line_seen = false;
            worker_generation_ = generation;
            changed_.notify_all();
        }
        const auto now = Clock::now();
        if (!powered_ && now >= power_on_at_)
            Power_On();

        // The last field starts with what ppoll saw, which saves a second call after a watched
        // sleep; otherwise the instant poll overwrites it. Poll skips a descriptor of -1 and
        // reports no events for it.
        pollfd probe{master, POLLIN, line_events};
        if (!line_seen && poll(&probe, 1, 0) < 0)
            probe.revents = 0;
        line_seen = false;
        // Who is at the other end, and at what speed: read before the input,
        // since a byte sent at the wrong speed arrives garbled; and before
        // anything is sent. Not on every pass: the look costs as much as the
        // byte exchange itself. A bulk transfer's bytes come one per round
        // trip: looked at once a millisecond, and at once after the line was
        // seen closed (the program reopens it, maybe at another speed).
        const bool bulk_look_due = !speed_known_ || now - speed_seen_at_ >= Bulk_Speed_Look_Interval;
        const bool look_due = bulk_ != Bulk_Mode::None
                                  ? ((probe.revents & POLLIN) && bulk_look_due) || now >= next_deadline_
                                  : (probe.revents & POLLIN) || !replies_.empty() || !pending_.empty() || !paced_
                                        || now >= next_deadline_;
        if (master >= 0 && look_due) {
            // The program's port puts the pty back at its idle speed as it lets
            // go, maybe before this thread has read the last bytes it wrote:
            // those went at the speed it had set, and so does nothing else.
            const int seen = Read_Program_Baud(master);
            if (seen != Pty_Pair::Idle_Baud)
                program_baud_ = seen;
            speed_seen_at_ = now;
            speed_known_ = true;
        }
        if (master >= 0 && (probe.revents & POLLIN))
            Read_Input(master, now);
        // Judged by the events from before the read: the last bytes of a closing program can
        // arrive together with the hang-up, and then they are read first and the slave still
        // counts as closed.
        slave_open_ = master >= 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        if (!slave_open_)
            speed_known_ = false;

        if (bulk_ != Bulk_Mode::None) {
            // The upload's "P" comes on the main port, which the program closes
            // right after it: that hang-up is the hand-over, not an end.
            const bool hand_over = bulk_ == Bulk_Mode::Log_Upload && !bulk_started_;
            const bool closed = !slave_open_ && !hand_over && !bulk_lasts_through_line_;
            // Measured from the last byte received, not from the start, so a long transfer lives
            // on while the program keeps sending.
            const bool timed_out = bulk_timeout_.count() > 0 && now - bulk_last_byte_ > bulk_timeout_;
            if (closed || timed_out)
                End_Bulk(false);
        }

        // The hold waits for an answer inside a bulk mode and is used up by the first one. Answers
        // that gather meanwhile go out together with it.
        if (!replies_.empty() && bulk_ != Bulk_Mode::None && hold_next_answer_.count() > 0) {
            answers_held_until_ = now + hold_next_answer_;
            hold_next_answer_ = std::chrono::milliseconds(0);
        }
        if (!replies_.empty() && now >= answers_held_until_) {
            std::string replies;
            // Taken out even when they cannot be sent: an answer that falls due with the slave
            // closed, the stream stopped or the power off is lost, not saved for later.
            replies.swap(replies_);
            if (slave_open_ && streaming_ && powered_)
                Write_Out(master, std::move(replies), false);
        }

        // After a completed chip write the ECU is busy until stored_at_: no frames leave, and
        // Receive_Byte records what comes without obeying it.
        const bool storing = now < stored_at_;
        const bool can_send = slave_open_ && streaming_ && powered_ && bulk_ == Bulk_Mode::None && !storing;
        if (!paced_ && can_send) {
            // The rest of a chunk the buffer did not take goes first; a new frame before it would
            // tear the old one apart.
            if (!pending_.empty()) {
                std::string rest;
                rest.swap(pending_);
                Write_Out(master, std::move(rest), true);
            }
            // A bounded burst, then look at the input again.
            for (int burst = 0; burst < 32 && pending_.empty() && bulk_ == Bulk_Mode::None; ++burst) {
                bool is_frame = false;
                std::string chunk = Next_Chunk(is_frame);
                if (is_frame)
                    ++frames_sent_;
                Write_Out(master, std::move(chunk), true);
                Tick();
            }
            changed_.notify_all();
            // Keeps the deadline just ahead, so that ticks go on at line pace when a bulk mode or
            // a closed slave stops the fast sending.
            next_deadline_ = Clock::now() + Line_Time(static_cast<size_t>(Chunk_Length()));
        } else if (now >= next_deadline_) {
            // Ticks go on when nothing can be sent, so commands delayed by a number of frames
            // still fall due.
            std::chrono::nanoseconds period = Line_Time(static_cast<size_t>(Chunk_Length()));
            if (can_send) {
                bool is_frame = false;
                std::string chunk = Next_Chunk(is_frame);
                // Inserted bytes make a chunk longer and a cut makes it shorter; the next one is
                // due when these bytes would have passed over the line.
                period = Line_Time(chunk.size());
                if (is_frame)
                    ++frames_sent_;
                Write_Out(master, std::move(chunk), false);
            }
            Tick();
            changed_.notify_all();
            // Added to the old deadline rather than to the present time, so small delays in waking
            // do not add up.
            next_deadline_ += period;
            if (next_deadline_ < now - period)
                next_deadline_ = now; // far behind (a loaded machine): no long burst to catch up
        }

        // Sleep until the next frame is due, a byte comes, or a test calls.
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next_deadline_ - Clock::now());
        // Unpaced with room in the buffer, there is no sleep at all. With a rest pending, POLLOUT
        // ends the sleep, and 50 ms is its upper limit.
        if (!paced_ && can_send)
            wait = pending_.empty() ? std::chrono::nanoseconds(0) : std::chrono::nanoseconds(Blocked_Poll_Interval);
        if (!replies_.empty())
            wait = std::min<std::chrono::nanoseconds>(wait, answers_held_until_ - Clock::now());
        if (!slave_open_)
            wait = std::min<std::chrono::nanoseconds>(wait, Closed_Poll_Interval); // a closed slave shows no event when reopened
        if (!powered_)
            wait = std::min<std::chrono::nanoseconds>(wait, power_on_at_ - Clock::now());
        if (storing)
            wait = std::min<std::chrono::nanoseconds>(wait, stored_at_ - Clock::now());
        // A moment already past gives a negative wait, which ppoll would refuse as an invalid
        // timeout.
        wait = std::max(wait, std::chrono::nanoseconds(0));

        // A closed slave is left out with -1, because its standing hang-up would end the sleep at
        // once, pass after pass. POLLOUT is asked for only with bytes pending, for the same
        // reason: a line with room is ready at any time.
        pollfd fds[2] = {
            {slave_open_ ? master : -1, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0},
            {wake_fd_, POLLIN, 0},
        };
        // Split into whole seconds and the remainder: 2 ms gives 0 s and 2000000 ns.
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
        lock.unlock();
        // The events may stand in for the next pass's poll only if the call succeeded and the
        // master was among the descriptors watched.
        if (ppoll(fds, 2, &timeout, nullptr) >= 0 && fds[0].fd >= 0) {
            line_seen = true;
            line_events = fds[0].revents;
        }
        // One read brings the eventfd's count back to zero, however many calls raised it. Left
        // unread, it would end the following sleeps at once.
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
        }
        lock.lock();
    }
}

// Reads until the master is empty, giving the bytes of one call the same arrival time. The master
// does not block, so the loop cannot wait for input while it holds the mutex. Waiting tests are
// woken once at the end, not for each byte.
bool Test_Ecu::Read_Input(int master, Clock::time_point now)
{
    uint8_t buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                Receive_Byte(buffer[i], now);
            any = true;
            if (static_cast<size_t>(n) < sizeof buffer)
                break; // a short read: what comes next wakes the next sleep
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: all read; EIO: the slave is closed and drained
    }
    if (any)
        changed_.notify_all();
    return any;
}

// The byte goes on record before anything else, so Received shows what came over the line, not
// what the ECU obeyed. Then come the reasons to lose it, in order: no power or busy storing, wrong
// speed, a loss the test asked for, a power cut. What is left is queued.
void Test_Ecu::Receive_Byte(uint8_t value, Clock::time_point now)
{
    received_.push_back(static_cast<char>(value));
    if (!powered_ || now < stored_at_)
        return; // nobody listens
    if (!Speeds_Match())
        return; // sent at another speed: garbled on a real line
    if (lose_next_[value]) {
        lose_next_[value] = false;
        return;
    }
    // With a count of 2, the first matching byte brings it to 1 and is queued as usual; the second
    // brings it to 0, cuts the power and is not executed. The resting value -1 matches no byte.
    if (value == cycle_command_ && cycle_left_ > 0 && --cycle_left_ == 0) {
        cycle_command_ = -1;
        Power_Off(std::chrono::milliseconds(cycle_off_ms_));
        return;
    }
    if (bulk_ != Bulk_Mode::None)
        bulk_last_byte_ = now;
    // Both lags must have run out. At tick 10 with lags of 3 frames and 20 ms, the byte waits for
    // tick 13 and for the 20 ms. With no lag the drain below runs it at once, unless an earlier
    // byte still waits.
    queue_.push_back({value, ticks_ + lag_frames_, now + std::chrono::milliseconds(lag_ms_)});
    Drain_Queue();
}

// Looks only at the front of the queue, so bytes run in the order they came and one not yet due
// holds back those behind it. Called for received bytes and from Tick, as a lag in frames passes
// only with ticks.
void Test_Ecu::Drain_Queue()
{
    // A bulk transfer is answered byte for byte, whatever the lag.
    const Clock::time_point now = Clock::now();
    // The mode is asked again for each byte: once a "G" has run, the bytes behind it no longer
    // wait, and when the transfer ends the lag counts again.
    while (!queue_.empty()
           && (bulk_ != Bulk_Mode::None || (queue_.front().Due_Tick <= ticks_ && queue_.front().Due_At <= now))) {
        const uint8_t value = queue_.front().Value;
        queue_.pop_front();
        Execute(value);
        // The move comes after the nth such byte has run and so overrides what that byte did
        // itself. The byte counts even if Execute ignored it. A target of -1 leaves the cursor or
        // the page alone.
        if (value == move_command_ && move_left_ > 0 && --move_left_ == 0) {
            move_command_ = -1;
            cursor_ = move_to_ >= 0 ? move_to_ : cursor_;
            page_ = move_to_page_ >= 0 ? move_to_page_ : page_;
        }
    }
}

// Marks one frame time. Cells change before the queue is drained, so a step command that falls due
// now works on the changed value. Run builds its frame before it ticks, so both show in the next
// one.
void Test_Ecu::Tick()
{
    ++ticks_;
    if (powered_)
        Change_Cells_By_Themselves();
    Drain_Queue();
}

// Adds one to the chosen cells; the cast takes 255 on to 0. Page and count were limited when
// Set_Self_Changing_Cells stored them.
void Test_Ecu::Change_Cells_By_Themselves()
{
    for (const Self_Changing& cells : self_changing_) {
        auto& memory = Chip(cells.Chip).Memory;
        for (int cell = 0; cell < cells.Count; ++cell) {
            uint8_t& value = memory[static_cast<size_t>(cells.Page * Page_Size + cell)];
            value = static_cast<uint8_t>(value + 1);
        }
    }
}

// An open bulk mode is counted as aborted, then unread commands, unsent answers and the rest of a
// frame go. Bytes already handed to the pseudo-terminal are not called back.
void Test_Ecu::Forget_Work_Under_Way()
{
    End_Bulk(false);
    queue_.clear();
    replies_.clear();
    pending_.clear();
}

// The caller holds mutex_. Chip memory, stored maps and the log keep their contents; page, cursor
// and selected chip are reset later in Power_On. Run switches the power on again at power_on_at_,
// with an off time of 0 or less on its next pass.
void Test_Ecu::Power_Off(std::chrono::milliseconds off)
{
    Forget_Work_Under_Way();
    powered_ = false;
    power_on_at_ = Clock::now() + std::max(off, std::chrono::milliseconds(0));
    ++power_cycles_;
    changed_.notify_all();
}

// The start state is fixed, whatever Start_Chip and Start_Page the ECU was built with. A stream
// halted by Stop_Streaming or by a cut frame runs again. Plug_In calls this too, where bulk modes
// do not last through the line.
void Test_Ecu::Power_On()
{
    powered_ = true;
    chip_ = Ecu_Chip::Fuel;
    page_ = 0;
    cursor_ = 0;
    range_mode_ = '0';
    streaming_ = true;
    cut_keep_ = -1;
    next_deadline_ = Clock::now(); // the first frame at once
    changed_.notify_all();
}

// Outside a bulk mode one byte is one command: values up to 64 set the cursor, 97 to 161 choose
// pages 0 to 64 (100 gives page 3), and letters do the rest. An ignored byte is neither counted
// nor obeyed.
void Test_Ecu::Execute(uint8_t value)
{
    if (bulk_ != Bulk_Mode::None) {
        Execute_Bulk(value);
        return;
    }
    if (ignored_[value])
        return;
    ++command_counts_[value];
    if (value <= Max_Cell_Command) {
        cursor_ = value;
        return;
    }
    if (value >= First_Page_Command && value <= Last_Page_Command) {
        page_ = value - First_Page_Command;
        return;
    }
    switch (value) {
    case 'I': Step(1); break;
    case 'D': Step(-1); break;
    case 'U': Step(8); break;
    case 'B': Step(-8); break;
    case 'R': cursor_ = std::min(cursor_ + 1, Frame_Cells - 1); break;
    // The cursor may have been set beyond the frame's cells; the inner min makes one step left
    // land on the last cell.
    case 'L': cursor_ = std::max(std::min(cursor_, Frame_Cells) - 1, 0); break;
    // Jumps to the same cell of the other page in view, and back again.
    case 'K': cursor_ = cursor_ < Page_Size ? cursor_ + Page_Size : cursor_ - Page_Size; break;
    case 'C': page_ = 62; break;
    case 'X':
    case 'Y':
    case 'W':
        if (kind_ != Ecu_Kind::Single_Chip)
            chip_ = value == 'X' ? Ecu_Chip::Trig : value == 'Y' ? Ecu_Chip::Fuel : Ecu_Chip::Aux;
        break;
    case 'Q':
        // The mode moves in a ring: "Q" takes '0' to '2', then "N" takes '2' to '1' and '1' to
        // '0'. In the remaining states the letters change nothing.
        if (range_mode_ == '0')
            range_mode_ = '2';
        break;
    case 'N':
        if (range_mode_ == '2')
            range_mode_ = '1';
        else if (range_mode_ == '1')
            range_mode_ = '0';
        break;
    case 'A':
    case 'M': {
        const Chip_State& chip = Chip(chip_);
        // A copy of the whole chip, so later steps do not alter the stored map.
        Chip(chip_).Maps[value == 'A' ? 0 : 1] = std::string(chip.Memory.begin(), chip.Memory.end());
        break;
    }
    case 'F':
    case 'H': {
        Chip_State& chip = Chip(chip_);
        const auto& map = chip.Maps[value == 'F' ? 0 : 1];
        // A slot that was never stored is empty, and loading it leaves the memory as it is.
        if (map)
            std::copy(map->begin(), map->end(), chip.Memory.begin());
        break;
    }
    case 'G': Start_Bulk(Bulk_Mode::Chip_Read); break;
    case 'O': Start_Bulk(Bulk_Mode::Chip_Write); break;
    case 'P': Start_Bulk(Bulk_Mode::Log_Upload); break;
    default: break; // "J", "E" and anything unknown: counted only
    }
}

// Moves the cell under the cursor by delta, held between 0 and 255. In the fuel map, range modes
// '2' and '1' carry the result on to later rows: they receive the same value, not the same change.
void Test_Ecu::Step(int delta)
{
    Chip_State& chip = Chip(chip_);
    // A frame shows consecutive pages from page_ on, so a cursor at Page_Size + 3 means cell 3 of
    // the page after it.
    const int page = page_ + cursor_ / Page_Size;
    const int cell = cursor_ % Page_Size;
    if (page >= Page_Count)
        return; // beyond the chip: the shown cells read as zeros and stay so
    const int value = std::clamp(chip.Memory[static_cast<size_t>(page * Page_Size + cell)] + delta, 0, 255);

    int last = page;
    if (Fuel_Family() && page <= Last_Fuel_Map_Page) {
        if (range_mode_ == '2')
            last = std::min(page + 6, Last_Fuel_Map_Page);
        else if (range_mode_ == '1')
            last = Last_Fuel_Map_Page;
    }
    // Two pages make a fuel row, so steps of two stay in the same half. From page 4, mode '2'
    // writes pages 4, 6, 8 and 10; from page 50 the map's end leaves only 50 and 52.
    for (int p = page; p <= last; p += 2)
        chip.Memory[static_cast<size_t>(p * Page_Size + cell)] = static_cast<uint8_t>(value);
}

// A chip write is answered with "M" at once, while a read or an upload stays silent until the
// first ".". The time is noted here so that the timeout also runs when no byte follows the letter.
void Test_Ecu::Start_Bulk(Bulk_Mode mode)
{
    bulk_ = mode;
    bulk_index_ = 0;
    bulk_started_ = false;
    bulk_last_byte_ = Clock::now();
    bulk_cpu_at_start_ = Worker_Cpu_Seconds();
    pending_.clear(); // no stale frame bytes after the protocol letter
    if (mode == Bulk_Mode::Chip_Write)
        replies_.push_back('M');
}

// bulk_index_ is the next address in each kind of transfer. In a read or an upload one "." fetches
// one byte, and the "." after the last byte fetches the end marker, so a full chip read takes
// Chip_Size + 1 of them. Other values are passed over.
void Test_Ecu::Execute_Bulk(uint8_t value)
{
    switch (bulk_) {
    case Bulk_Mode::Chip_Read:
        if (value != '.')
            break;
        if (bulk_index_ < Chip_Size) {
            replies_.push_back(static_cast<char>(Chip(chip_).Memory[static_cast<size_t>(bulk_index_++)]));
        } else {
            replies_.push_back(End_Marker_Char);
            End_Bulk(true);
        }
        break;
    case Bulk_Mode::Chip_Write:
        // Until the chip is full any value is data, even one equal to the end marker. Only
        // afterwards does that value close the write.
        if (bulk_index_ < Chip_Size) {
            // The answer is "." either way, so the exchange gives no sign of the wrong byte. The
            // resting address -1 matches no index.
            const bool misstored = bulk_index_ == misstore_address_;
            Chip(chip_).Memory[static_cast<size_t>(bulk_index_++)] = misstored ? misstore_value_ : value;
            replies_.push_back('.');
        } else if (value == End_Marker_Char) {
            // Cleared on completion only, so an aborted write leaves the request standing for the
            // next one.
            misstore_address_ = -1;
            End_Bulk(true);
            stored_at_ = Clock::now() + std::chrono::milliseconds(store_ms_);
        }
        break;
    case Bulk_Mode::Log_Upload:
        if (value != '.')
            break;
        // The first "." shows the program back on the line after the hand-over; from here on Run
        // may take a closed slave as the end of the upload.
        bulk_started_ = true;
        if (bulk_index_ < Ecu_Log_Size) {
            replies_.push_back(log_[static_cast<size_t>(bulk_index_++)]);
        } else {
            replies_.push_back(End_Marker_Char);
            End_Bulk(true);
        }
        break;
    case Bulk_Mode::None:
        break;
    }
}

// With no bulk mode open it returns before counting, so callers need not ask first. replies_ is
// left alone: an end marker queued just before the call still goes out, ahead of the frames that
// resume.
void Test_Ecu::End_Bulk(bool completed)
{
    if (bulk_ == Bulk_Mode::None)
        return;
    bulk_cpu_ += Worker_Cpu_Seconds() - bulk_cpu_at_start_;
    if (completed)
        ++bulk_completed_[Mode_Index(bulk_)];
    else
        ++bulk_aborted_[Mode_Index(bulk_)];
    bulk_ = Bulk_Mode::None;
    bulk_index_ = 0;
    bulk_started_ = false;
    next_deadline_ = Clock::now(); // frames resume at once
    changed_.notify_all();
}

// Inserted bytes lead the chunk and are used up, whatever the kind of ECU. At a wrong speed a
// frame's length of noise follows, and is_frame stays false so that it is not counted as a frame
// sent.
std::string Test_Ecu::Next_Chunk(bool& is_frame)
{
    std::string chunk;
    chunk.swap(insert_);
    is_frame = false;
    if (!Speeds_Match()) {
        chunk += Garbage(static_cast<size_t>(Chunk_Length()), garbage_every_byte_);
        return chunk;
    }
    switch (kind_) {
    case Ecu_Kind::Three_Chip:
    case Ecu_Kind::Single_Chip: {
        std::string frame = Build_Frame();
        // A keep of 10 sends the first 10 bytes and then halts the stream until Resume_Streaming
        // or a power-on. The rest of that frame does not follow, yet it counts as sent.
        if (cut_keep_ >= 0) {
            frame.resize(std::min(frame.size(), static_cast<size_t>(cut_keep_)));
            cut_keep_ = -1;
            streaming_ = false;
        }
        chunk += frame;
        is_frame = true;
        break;
    }
    case Ecu_Kind::Short_Frames:
        chunk += Build_Short_Frame();
        is_frame = true;
        break;
    case Ecu_Kind::Other_Stream:
        // The position carries over from one chunk to the next, so the pattern runs on without a
        // seam.
        for (int i = 0; i < Frame_Length; ++i) {
            chunk.push_back(pattern_[pattern_pos_]);
            pattern_pos_ = (pattern_pos_ + 1) % pattern_.size();
        }
        break;
    case Ecu_Kind::Noise:
        chunk += Garbage(Frame_Length, false);
        break;
    }
    return chunk;
}

// Needs mutex_ held. Only reads the state, so asking for a frame uses nothing up. page_ can stand
// so high that some cells lie beyond the chip; those are not set and keep what Frame_Builder
// starts with.
std::string Test_Ecu::Build_Frame() const
{
    const Chip_State& chip = Chip(chip_);
    Frame_Builder frame;
    for (int c = 0; c < Frame_Cells; ++c) {
        const int page = page_ + c / Page_Size;
        if (page < Page_Count)
            frame.Set_Cell(c, chip.Memory[static_cast<size_t>(page * Page_Size + c % Page_Size)]);
    }
    for (int position = Frame_Cells; position < Frame_Length; ++position)
        if (Is_Live_Position(position))
            frame.Set_Byte(position, chip.Live[static_cast<size_t>(position)]);
    frame.Set_Page_Echo(static_cast<uint8_t>(page_))
        .Set_Range_Mode(static_cast<uint8_t>(range_mode_))
        .Set_Cursor_Cell(static_cast<uint8_t>(cursor_))
        .Set_Chip_Code(static_cast<uint8_t>(Chip_Code_Locked()));
    return frame.Text();
}

// Takes the beginning of a full frame and raises by one any data byte equal to the end marker, so
// that the marker stands at the end alone.
std::string Test_Ecu::Build_Short_Frame() const
{
    std::string frame = Build_Frame().substr(0, Short_Frame_Length - 1);
    for (char& c : frame)
        if (c == End_Marker_Char)
            c = End_Marker_Char + 1;
    frame.push_back(End_Marker_Char);
    return frame;
}

// Continues from noise_state_, so the bytes depend on the seed and on how many were drawn before.
// Without every_byte a value equal to the end marker is raised by one, and the noise holds no
// marker.
std::string Test_Ecu::Garbage(size_t count, bool every_byte)
{
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        // xorshift: the same bytes on every run
        noise_state_ ^= noise_state_ << 13;
        noise_state_ ^= noise_state_ >> 17;
        noise_state_ ^= noise_state_ << 5;
        uint8_t value = static_cast<uint8_t>(noise_state_ >> 24);
        if (!every_byte && value == static_cast<uint8_t>(End_Marker_Char))
            ++value;
        c = static_cast<char>(value);
    }
    return bytes;
}

// Bytes to be dropped are taken off the front first: with a count of 5 and 3 bytes to write,
// nothing goes out and 2 remain for the next call. Answers are hit like frames. With keep_rest the
// caller must have emptied pending_, since the unsent rest replaces it.
void Test_Ecu::Write_Out(int master, std::string bytes, bool keep_rest)
{
    const size_t dropped = std::min(bytes.size(), static_cast<size_t>(std::max(drop_count_, 0)));
    bytes.erase(0, dropped);
    drop_count_ -= static_cast<int>(dropped);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // full (EAGAIN) or hung up
    }
    // Paced, the rest is lost like bytes on a line nobody reads; fast, it waits for room.
    if (keep_rest && done < bytes.size())
        pending_ = bytes.substr(done);
    else if (done < bytes.size())
        ++overflows_;
}

// A byte takes 10 bits on the line: start, eight data bits and stop. At 57600 baud 100 bytes take
// 17361111 ns, about 17.4 ms. Multiplying first in 64 bits keeps the fraction that an early
// division would lose.
std::chrono::nanoseconds Test_Ecu::Line_Time(size_t bytes) const
{
    return std::chrono::nanoseconds(static_cast<int64_t>(bytes) * 10 * 1000000000LL / baud_);
}

// On Linux termios calls on a master reach the slave's settings, so this is the speed set at the
// program's end. A failed call gives 0, like an unlisted speed.
int Test_Ecu::Read_Program_Baud(int master) const
{
    termios settings{};
    if (tcgetattr(master, &settings) != 0)
        return 0;
    return Baud_Of(cfgetospeed(&settings));
}

int Test_Ecu::Chunk_Length() const { return kind_ == Ecu_Kind::Short_Frames ? Short_Frame_Length : Frame_Length; }

// A single-chip ECU keeps its contents in the fuel slot and gives that one for any chip asked for.
Test_Ecu::Chip_State& Test_Ecu::Chip(Ecu_Chip chip)
{
    return chips_[kind_ == Ecu_Kind::Single_Chip ? static_cast<size_t>(Ecu_Chip::Fuel) : static_cast<size_t>(chip)];
}

const Test_Ecu::Chip_State& Test_Ecu::Chip(Ecu_Chip chip) const
{
    return chips_[kind_ == Ecu_Kind::Single_Chip ? static_cast<size_t>(Ecu_Chip::Fuel) : static_cast<size_t>(chip)];
}

// Needs mutex_ held, which is why the worker uses this and not Chip_Code: std::mutex may not be
// locked twice by one thread.
int Test_Ecu::Chip_Code_Locked() const
{
    if (kind_ == Ecu_Kind::Single_Chip)
        return single_chip_code_;
    switch (chip_) {
    case Ecu_Chip::Trig: return Chip_Trig;
    case Ecu_Chip::Aux: return Chip_Aux;
    case Ecu_Chip::Fuel: break;
    }
    return Chip_Fuel;
}

// Goes by the code and not by the selected chip, so a single-chip ECU that reports one of these
// codes also spreads its steps over fuel rows.
bool Test_Ecu::Fuel_Family() const
{
    const int code = Chip_Code_Locked();
    return code == Chip_Fuel || code == Chip_Single_A || code == Chip_Single_B;
}

// ---------------------------------------------------------------- test API

void Test_Ecu::Set_Memory(Ecu_Chip chip, int address, uint8_t value)
{
    // An address outside the chip is dropped without a sign to the caller, as Set_Cell and
    // Set_Page do with theirs.
    if (address < 0 || address >= Chip_Size)
        return;
    std::lock_guard lock(mutex_);
    Chip(chip).Memory[static_cast<size_t>(address)] = value;
}

// The cell is checked on its own, since one past the page's end would otherwise land on the next
// page. Set_Memory takes the lock, so it must not be held here.
void Test_Ecu::Set_Cell(Ecu_Chip chip, int page, int cell, uint8_t value)
{
    if (page < 0 || page >= Page_Count || cell < 0 || cell >= Page_Size)
        return;
    Set_Memory(chip, page * Page_Size + cell, value);
}

// Fewer bytes than a page leave the remaining cells as they were; extra bytes are cut off.
void Test_Ecu::Set_Page(Ecu_Chip chip, int page, const std::string& bytes)
{
    if (page < 0 || page >= Page_Count)
        return;
    std::lock_guard lock(mutex_);
    auto& memory = Chip(chip).Memory;
    for (size_t i = 0; i < bytes.size() && i < static_cast<size_t>(Page_Size); ++i)
        memory[static_cast<size_t>(page * Page_Size) + i] = static_cast<uint8_t>(bytes[i]);
}

// Unlike Set_Page, this clears the chip first, so a short image leaves zeros behind it.
void Test_Ecu::Set_Chip_Image(Ecu_Chip chip, const std::string& image)
{
    std::lock_guard lock(mutex_);
    auto& memory = Chip(chip).Memory;
    memory.fill(0);
    for (size_t i = 0; i < image.size() && i < memory.size(); ++i)
        memory[i] = static_cast<uint8_t>(image[i]);
}

// Writes the byte for each chip, so it stays the same when the program selects another one. False
// means that frames do not carry this position from Live.
bool Test_Ecu::Set_Live_Byte(int position, uint8_t value)
{
    if (!Is_Live_Position(position))
        return false;
    std::lock_guard lock(mutex_);
    for (Chip_State& chip : chips_)
        chip.Live[static_cast<size_t>(position)] = value;
    return true;
}

// Sets the byte for one chip, so its value in the frames can change with the selected chip.
bool Test_Ecu::Set_Live_Byte(Ecu_Chip chip, int position, uint8_t value)
{
    if (!Is_Live_Position(position))
        return false;
    std::lock_guard lock(mutex_);
    Chip(chip).Live[static_cast<size_t>(position)] = value;
    return true;
}

// The buffer keeps the length Ecu_Log_Size, which the upload relies on when it indexes by that
// size: a short text is followed by zeros, a long one is cut.
void Test_Ecu::Set_Log_Buffer(const std::string& log)
{
    std::lock_guard lock(mutex_);
    log_.assign(Ecu_Log_Size, '\0');
    log_.replace(0, std::min(log.size(), log_.size()), log, 0, std::min(log.size(), log_.size()));
}

// Held to 0 to 64, the pages the page commands can reach.
void Test_Ecu::Select_Page(int page)
{
    std::lock_guard lock(mutex_);
    page_ = std::clamp(page, 0, Max_Cell_Command);
}

void Test_Ecu::Set_Cursor(int cell)
{
    std::lock_guard lock(mutex_);
    cursor_ = std::clamp(cell, 0, Max_Cell_Command);
}

void Test_Ecu::Set_Range_Mode(char mode)
{
    std::lock_guard lock(mutex_);
    range_mode_ = mode;
}

void Test_Ecu::Select_Chip(Ecu_Chip chip)
{
    std::lock_guard lock(mutex_);
    if (kind_ != Ecu_Kind::Single_Chip)
        chip_ = chip;
}

// Commands are still received and obeyed, but bulk answers stop along with the frames: Run
// discards them while this flag is off.
void Test_Ecu::Stop_Streaming()
{
    std::lock_guard lock(mutex_);
    streaming_ = false;
}

void Test_Ecu::Resume_Streaming()
{
    {
        std::lock_guard lock(mutex_);
        streaming_ = true;
    }
    // Called after the lock is released, so the woken worker does not run straight into it.
    Wake();
}

void Test_Ecu::Drop_Next_Bytes(int count)
{
    std::lock_guard lock(mutex_);
    drop_count_ += std::max(count, 0);
}

// Applies to each chip write completed from now on, until set again; 0 means no busy time.
void Test_Ecu::Store_After_Write(int ms)
{
    std::lock_guard lock(mutex_);
    store_ms_ = std::max(ms, 0);
}

// One request is held at a time, so a second call replaces the first.
void Test_Ecu::Misstore_Next_Write(int address, uint8_t value)
{
    std::lock_guard lock(mutex_);
    misstore_address_ = address;
    misstore_value_ = value;
}

// The lost byte still appears in Received. There is one flag per value, so two calls before the
// byte arrives lose it once, not twice.
void Test_Ecu::Lose_Next_Received(uint8_t value)
{
    std::lock_guard lock(mutex_);
    lose_next_[value] = true;
}

void Test_Ecu::Insert_Before_Next_Frame(const std::string& bytes)
{
    std::lock_guard lock(mutex_);
    insert_ += bytes;
}

// A keep of 0 is a request too: it sends nothing of the frame and halts the stream. The resting
// value is -1.
void Test_Ecu::Cut_Next_Frame(int keep)
{
    std::lock_guard lock(mutex_);
    cut_keep_ = std::max(keep, 0);
}

// Counts for bytes received from now on; those already queued keep the due tick they were given.
void Test_Ecu::Set_Lag_Frames(int frames)
{
    std::lock_guard lock(mutex_);
    lag_frames_ = std::max(frames, 0);
}

void Test_Ecu::Set_Lag_Ms(int ms)
{
    std::lock_guard lock(mutex_);
    lag_ms_ = std::max(ms, 0);
}

// Asked when a byte is executed, not when it arrives, so bytes still waiting in the queue are
// caught as well. Inside a bulk mode it has no effect, since the bytes there are not commands.
void Test_Ecu::Ignore_Command(uint8_t command, bool ignore)
{
    std::lock_guard lock(mutex_);
    ignored_[command] = ignore;
}

void Test_Ecu::Set_Baud(int baud)
{
    // Line_Time divides by baud_, so zero must not get through.
    if (baud <= 0)
        return;
    {
        std::lock_guard lock(mutex_);
        baud_ = baud;
    }
    Wake();
}

// The deadline starts afresh, so the new pace neither waits out the old one nor makes up for it.
void Test_Ecu::Set_Paced(bool paced)
{
    {
        std::lock_guard lock(mutex_);
        paced_ = paced;
        next_deadline_ = Clock::now();
    }
    Wake();
}

// Runs once, however often a test and the destructor call it. The join must come without the lock,
// because the worker needs it to leave its sleep and see quit_. Only then are the link and the
// master taken away.
void Test_Ecu::Hang_Up()
{
    std::call_once(stopped_, [this] {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            changed_.notify_all();
        }
        Wake();
        if (worker_.joinable())
            worker_.join();
        std::lock_guard lock(mutex_);
        if (plugged_in_)
            unlink(device_path_.c_str());
        plugged_in_ = false;
        pty_->Close();
        slave_open_ = false;
        changed_.notify_all();
    });
}

// Returns once the worker has let go of the old master, so the caller must not hold the lock from
// Hold_Line meanwhile: the worker could not go on, and neither could this.
void Test_Ecu::Unplug()
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_in_)
            return;
        plugged_in_ = false;
        // The device node goes first: from now on nobody opens it.
        unlink(device_path_.c_str());
        // If bulk modes last through the line, only bytes on their way are lost and a transfer can
        // go on after Plug_In. Otherwise the transfer is aborted and queued commands are
        // forgotten.
        if (bulk_lasts_through_line_) {
            replies_.clear(); // on their way on a line nobody reads
            pending_.clear();
        } else {
            Forget_Work_Under_Way();
        }
        pty_->Close();
        ++line_generation_;
        slave_open_ = false;
        speed_known_ = false;
        changed_.notify_all();
    }
    // The worker may be asleep on the master: its sleep holds the line, and
    // the hang-up comes only as it wakes. It takes the new generation once
    // awake; only then has the program's port surely been hung up.
    Wake();
    // quit_ ends the wait as well, since a worker stopped by Hang_Up takes no new generation.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return worker_generation_ == line_generation_ || quit_; });
}

void Test_Ecu::Plug_In()
{
    {
        std::lock_guard lock(mutex_);
        if (plugged_in_ || quit_)
            return;
    }
    auto fresh = std::make_unique<Pty_Pair>(); // may throw; not under the lock
    {
        std::lock_guard lock(mutex_);
        // Asked a second time because the lock was free while the pair was made, and another
        // Plug_In or a Hang_Up may have come in between.
        if (plugged_in_ || quit_)
            return;
        // The link is made before any state changes, so a failure leaves the ECU unplugged as it
        // was.
        if (symlink(fresh->Slave_Path().c_str(), device_path_.c_str()) != 0)
            throw std::runtime_error("Test_Ecu: linking the device: " + std::string(std::strerror(errno)));
        pty_ = std::move(fresh);
        plugged_in_ = true;
        ++line_generation_;
        if (bulk_lasts_through_line_)
            next_deadline_ = Clock::now(); // streams at once, unless inside a bulk mode
        else
            Power_On();
    }
    Wake();
}

bool Test_Ecu::Plugged_In() const
{
    std::lock_guard lock(mutex_);
    return plugged_in_;
}

// The wake matters because the worker may be asleep beyond the moment when the power is due to
// return.
void Test_Ecu::Power_Cycle(int off_ms)
{
    {
        std::lock_guard lock(mutex_);
        Power_Off(std::chrono::milliseconds(off_ms));
    }
    Wake();
}

void Test_Ecu::Hold_Next_Answer(int ms)
{
    std::lock_guard lock(mutex_);
    hold_next_answer_ = std::chrono::milliseconds(std::max(ms, 0));
}

void Test_Ecu::Discard_On_Its_Way()
{
    std::lock_guard lock(mutex_);
    pending_.clear();
    // On a pseudo-terminal's master an output flush drops the other end's
    // input the kernel has not yet handed to it.
    if (const int master = pty_->Master_Fd(); master >= 0)
        tcflush(master, TCOFLUSH);
}

// Counts bytes as they arrive, in bulk modes too, but not those lost to missing power, a wrong
// speed or Lose_Next_Received. An nth below 1 takes back the request.
void Test_Ecu::Power_Cycle_On_Received(char command, int nth, int off_ms)
{
    std::lock_guard lock(mutex_);
    cycle_command_ = nth >= 1 ? static_cast<uint8_t>(command) : -1;
    cycle_left_ = std::max(nth, 0);
    cycle_off_ms_ = off_ms;
}

// Shares its command and count with Select_Page_After, so the later of the two calls replaces the
// earlier. Counts bytes as they are executed, after any lag.
void Test_Ecu::Move_Cursor_After(char command, int nth, int cell)
{
    std::lock_guard lock(mutex_);
    move_command_ = nth >= 1 ? static_cast<uint8_t>(command) : -1;
    move_left_ = std::max(nth, 0);
    move_to_ = std::clamp(cell, 0, Frame_Cells - 1);
    move_to_page_ = -1;
}

// The page may be Page_Count, one past the last, where a frame has no cell of the chip to show.
void Test_Ecu::Select_Page_After(char command, int nth, int page)
{
    std::lock_guard lock(mutex_);
    move_command_ = nth >= 1 ? static_cast<uint8_t>(command) : -1;
    move_left_ = std::max(nth, 0);
    move_to_ = -1;
    move_to_page_ = std::clamp(page, 0, Page_Count);
}

int Test_Ecu::Power_Cycles() const
{
    std::lock_guard lock(mutex_);
    return power_cycles_;
}

// A chip and page have one entry at most: a new call replaces the old one, and a count of 0 or
// less just removes it.
void Test_Ecu::Set_Self_Changing_Cells(Ecu_Chip chip, int page, int count)
{
    if (page < 0 || page >= Page_Count)
        return;
    const int cells = std::clamp(count, 0, Page_Size);
    // A single-chip ECU has only its fuel chip: the same cells by any name.
    const Ecu_Chip held = kind_ == Ecu_Kind::Single_Chip ? Ecu_Chip::Fuel : chip;
    std::lock_guard lock(mutex_);
    self_changing_.erase(std::remove_if(self_changing_.begin(), self_changing_.end(),
                                        [&](const Self_Changing& c) { return c.Chip == held && c.Page == page; }),
                         self_changing_.end());
    if (cells > 0)
        self_changing_.push_back({held, page, cells});
}

std::string Test_Ecu::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void Test_Ecu::Clear_Received()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

// The condition runs with mutex_ held, so it must not call this object's locking methods. It is
// asked before the first wait and sees the text since the last Clear_Received, so bytes that came
// earlier can satisfy it at once.
bool Test_Ecu::Wait_For_Received(const std::function<bool(const std::string&)>& condition, int timeout_ms) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(std::max(Wait_Bound(timeout_ms), 0)),
                             [&] { return condition(received_); });
}

bool Test_Ecu::Wait_For_Received(const std::string& needle, int timeout_ms) const
{
    return Wait_For_Received([&](const std::string& received) { return received.find(needle) != std::string::npos; },
                             timeout_ms);
}

int Test_Ecu::Overflows() const
{
    std::lock_guard lock(mutex_);
    return overflows_;
}

int64_t Test_Ecu::Frames_Sent() const
{
    std::lock_guard lock(mutex_);
    return frames_sent_;
}

// Counts from the moment of the call: with 120 frames sent, a count of 2 waits for 122.
bool Test_Ecu::Wait_For_Frames(int64_t count, int timeout_ms) const
{
    std::unique_lock lock(mutex_);
    const int64_t target = frames_sent_ + count;
    return changed_.wait_for(lock, std::chrono::milliseconds(std::max(Wait_Bound(timeout_ms), 0)),
                             [&] { return frames_sent_ >= target; });
}

// While the caller keeps this lock the worker cannot start a pass, so it neither reads nor sends.
// The locking methods must not be called from the same thread until it is released.
std::unique_lock<std::mutex> Test_Ecu::Hold_Line() const { return std::unique_lock(mutex_); }

// Read from the terminal at the time of the call, so unlike program_baud_ it can also give the
// idle speed; 0 while unplugged.
int Test_Ecu::Program_Baud() const
{
    std::lock_guard lock(mutex_);
    const int master = pty_->Master_Fd();
    return master < 0 ? 0 : Read_Program_Baud(master);
}

double Test_Ecu::Bulk_Cpu_Seconds() const
{
    std::lock_guard lock(mutex_);
    return bulk_cpu_;
}

// Counts executed commands only: ignored bytes and the bytes of a bulk transfer are not in it.
int Test_Ecu::Command_Count(uint8_t command) const
{
    std::lock_guard lock(mutex_);
    return command_counts_[command];
}

int Test_Ecu::Keep_Config_Count() const { return Command_Count('J'); }
int Test_Ecu::Escape_Count() const { return Command_Count('E'); }

// Slots are numbered from 1 here: 1 is what "A" stores, 2 what "M" stores. No value means either a
// wrong slot or one never stored.
std::optional<std::string> Test_Ecu::Stored_Map(Ecu_Chip chip, int slot) const
{
    if (slot != 1 && slot != 2)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return Chip(chip).Maps[static_cast<size_t>(slot - 1)];
}

std::string Test_Ecu::Chip_Image(Ecu_Chip chip) const
{
    std::lock_guard lock(mutex_);
    const auto& memory = Chip(chip).Memory;
    return std::string(memory.begin(), memory.end());
}

uint8_t Test_Ecu::Memory(Ecu_Chip chip, int address) const
{
    if (address < 0 || address >= Chip_Size)
        return 0;
    std::lock_guard lock(mutex_);
    return Chip(chip).Memory[static_cast<size_t>(address)];
}

std::string Test_Ecu::Log_Buffer() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

int Test_Ecu::Page() const
{
    std::lock_guard lock(mutex_);
    return page_;
}

int Test_Ecu::Cursor() const
{
    std::lock_guard lock(mutex_);
    return cursor_;
}

char Test_Ecu::Range_Mode() const
{
    std::lock_guard lock(mutex_);
    return range_mode_;
}

Ecu_Chip Test_Ecu::Selected_Chip() const
{
    std::lock_guard lock(mutex_);
    return chip_;
}

int Test_Ecu::Chip_Code() const
{
    std::lock_guard lock(mutex_);
    return Chip_Code_Locked();
}

Bulk_Mode Test_Ecu::Bulk() const
{
    std::lock_guard lock(mutex_);
    return bulk_;
}

int Test_Ecu::Bulk_Completed(Bulk_Mode mode) const
{
    std::lock_guard lock(mutex_);
    return bulk_completed_[Mode_Index(mode)];
}

int Test_Ecu::Bulk_Aborted(Bulk_Mode mode) const
{
    std::lock_guard lock(mutex_);
    return bulk_aborted_[Mode_Index(mode)];
}

// Shows the full frame for the present state, without inserted bytes or a pending cut, and does
// not count it as sent.
std::string Test_Ecu::Current_Frame() const
{
    std::lock_guard lock(mutex_);
    return Build_Frame();
}
