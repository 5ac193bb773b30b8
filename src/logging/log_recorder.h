#pragma once
// The real-time recorder's data: the samples of the current or last
// recording, taken from the live frame every 30 ms while logging runs. The
// main window owns the switch, the timer and the status panel; this holds
// what is recorded and how long the recording has run.
#include <cstdint>
#include <optional>
#include <vector>
#include <QString>

#include "logging/log_file.h"

// A recording ends when it reaches one hour.
constexpr int64_t Log_Time_Limit_Ms = 3600000;

// Time since the start of a recording, split as the samples and the status
// text show it.
struct Log_Elapsed {
    int64_t Hours = 0;
    int16_t Minutes = 0;
    int16_t Seconds = 0;
    int16_t Milliseconds = 0;
};

// A negative span (never from a monotonic clock) counts as 0.
Log_Elapsed Split_Elapsed(int64_t elapsed_ms);
// "Logged Time : 1 min, 2 sec, 30 ms."
QString Logged_Time_Text(const Log_Elapsed& elapsed);
// The 15 channels of the live frame for its chip code (30, 50 or 60), the
// conversions called in channel order; nothing for any other code.
std::optional<Log_Sample> Take_Sample(const Log_Elapsed& elapsed);

class Log_Recorder {
public:
    enum class Tick_Result {
        Sampled,       // a sample was added
        No_Sample,     // the ECU shows no fuel chip: the time moved on, nothing added
        Limit_Reached, // the hour is up: nothing added, the recording must end
        Idle,          // not recording, or the limit was already reached
    };

    // Starts a new recording at this monotonic time; the last one is dropped.
    void Start(int64_t monotonic_ms);
    // Stops sampling; the samples stay for saving (and saving again).
    void Stop() { running_ = false; }
    // Drops the samples taken after the last frame the ECU sent (a line that
    // fell silent is declared lost only seconds later): the recording ends
    // with the last frame received.
    void End_At_Last_Frame() { samples_.resize(fresh_samples_); }
    // One tick of the 30 ms timer at this monotonic time. The status text is
    // the elapsed time for Sampled and No_Sample. A second tick in the same
    // millisecond adds no sample: the samples' times always rise.
    Tick_Result Tick(int64_t monotonic_ms, QString* status_text = nullptr);

    bool Running() const { return running_; }
    // The hour was up; false again from the next start.
    bool Limit_Reached() const { return limit_reached_; }
    const std::vector<Log_Sample>& Log_Samples() const { return samples_; }
    int32_t Log_Sample_Count() const { return static_cast<int32_t>(samples_.size()); }
    // The chip code whose channels the samples carry: that of the last sample
    // taken; with no sample, the live frame's.
    int16_t Recorded_Chip_Code() const;

    // Writes the samples to `path` with the current lambda type; the reason of
    // a failure, empty on success.
    QString Save(const QString& path);
    // A stopped recording whose samples are in no file yet: its last save
    // failed. The log viewer shows it, so it can be saved elsewhere.
    bool Unsaved() const { return !running_ && !saved_ && !samples_.empty(); }
    void Mark_Saved() { saved_ = true; }
    // The recording as a log file would hold it.
    Log_File_Data Recorded_Log() const;

private:
    std::vector<Log_Sample> samples_;
    // The samples up to the last one taken from a frame newer than the
    // sample before, and the frame count at the last sample.
    size_t fresh_samples_ = 0;
    uint64_t frames_at_sample_ = 0;
    int64_t last_sample_ms_ = -1;
    int64_t start_ms_ = 0;
    int16_t chip_code_ = 0;
    bool running_ = false;
    bool limit_reached_ = false;
    bool saved_ = true;
};

// The program's one recorder.
extern Log_Recorder Realtime_Recorder;
