/*
 * Turns timer ticks into a recording. Start clears the old samples and fixes the zero time. Each
 * Tick then measures the elapsed time, checks the one-hour limit and, if the live frame has a fuel
 * chip code, appends one sample. Saving hands a copy of the samples with a header to the file
 * writer, so they stay in memory and can be saved again.
 */
#include "logging/log_recorder.h"

#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"

Log_Recorder Realtime_Recorder;

Log_Elapsed Split_Elapsed(int64_t elapsed_ms)
{
    const int64_t ms = elapsed_ms > 0 ? elapsed_ms : 0;
    Log_Elapsed elapsed;
    // For example, 3723004 ms splits into 1 hour, 2 minutes, 3 seconds and 4 ms.
    elapsed.Hours = ms / 3600000;
    elapsed.Minutes = static_cast<int16_t>(ms / 60000 % 60);
    elapsed.Seconds = static_cast<int16_t>(ms / 1000 % 60);
    elapsed.Milliseconds = static_cast<int16_t>(ms % 1000);
    return elapsed;
}

QString Logged_Time_Text(const Log_Elapsed& elapsed)
{
    return QStringLiteral("Logged Time : %1 min, %2 sec, %3 ms.")
        .arg(elapsed.Minutes)
        .arg(elapsed.Seconds)
        .arg(elapsed.Milliseconds);
}

std::optional<Log_Sample> Take_Sample(const Log_Elapsed& elapsed)
{
    const int chip = Live_Frame.Chip_Code;
    if (!Is_Fuel_Chip_Code(chip))
        return std::nullopt;
    const bool fuel_chip = chip == Chip_Fuel;
    Log_Sample sample;
    sample.Elapsed_Ms = elapsed.Milliseconds;
    sample.Elapsed_Sec = elapsed.Seconds;
    sample.Elapsed_Min = elapsed.Minutes;
    // In channel order: some conversions store a replaced setup value back,
    // and later channels read it.
    auto& value = sample.Channel_Value;
    value[0] = Calculate_Rpm();
    value[1] = Pot_F_Value();
    value[2] = Afr_Mv_Capped();
    value[3] = Battery_Volts();
    value[4] = Pot_I_Value();
    value[5] = Ignition_Angle();
    value[6] = Injection_Ms();
    // With Chip_Fuel, channel 7 carries the chip code and channel 13 repeats the ignition angle;
    // the other accepted codes put the second injection time and the coil duty there.
    value[7] = fuel_chip ? Chip_Code_Value() : Injection_Ms_2();
    value[8] = Map_Kpa();
    value[9] = Index_To_Number(Live_Frame.Load_Site);
    value[10] = Tps_Percent();
    value[11] = Engine_Temp();
    value[12] = Air_Temp_Value();
    value[13] = fuel_chip ? Ignition_Angle() : Coil_Duty_Percent();
    value[14] = Injector_Duty_Percent();
    return sample;
}

void Log_Recorder::Start(int64_t monotonic_ms)
{
    samples_.clear();
    fresh_samples_ = 0;
    // Below any real elapsed time, so a tick at 0 ms can still add the first sample.
    last_sample_ms_ = -1;
    start_ms_ = monotonic_ms;
    chip_code_ = 0;
    running_ = true;
    limit_reached_ = false;
    saved_ = false;
}

Log_Recorder::Tick_Result Log_Recorder::Tick(int64_t monotonic_ms, QString* status_text)
{
    if (!running_ || limit_reached_)
        return Tick_Result::Idle;
    const Log_Elapsed elapsed = Split_Elapsed(monotonic_ms - start_ms_);
    // Tested before the status text is written, so the tick that hits the limit leaves the
    // caller's text as it was.
    if (elapsed.Hours >= 1) {
        // Handled once: the ticks while the user reads the message do nothing.
        limit_reached_ = true;
        return Tick_Result::Limit_Reached;
    }
    if (status_text)
        *status_text = Logged_Time_Text(elapsed);
    const int64_t at_ms = monotonic_ms - start_ms_;
    if (at_ms <= last_sample_ms_)
        return Tick_Result::No_Sample;
    const std::optional<Log_Sample> sample = Take_Sample(elapsed);
    if (!sample)
        return Tick_Result::No_Sample;
    // The first sample shows the frame at hand; a later one a newer frame or
    // the one before again.
    if (samples_.empty() || Frames_Entered() != frames_at_sample_)
        fresh_samples_ = samples_.size() + 1;
    // Updated only after the comparison above. If samples 1 and 2 bring new frames and sample 3
    // repeats the second, fresh_samples_ stays 2 and End_At_Last_Frame drops the third.
    frames_at_sample_ = Frames_Entered();
    samples_.push_back(*sample);
    last_sample_ms_ = at_ms;
    chip_code_ = static_cast<int16_t>(Live_Frame.Chip_Code);
    return Tick_Result::Sampled;
}

int16_t Log_Recorder::Recorded_Chip_Code() const
{
    return samples_.empty() ? static_cast<int16_t>(Live_Frame.Chip_Code) : chip_code_;
}

Log_File_Data Log_Recorder::Recorded_Log() const
{
    Log_File_Data log;
    // An index, not a count: -1 for an empty recording.
    log.Header.Log_Last_Index = Log_Sample_Count() - 1;
    log.Header.Log_Lambda_Index = Current_Lambda.Lambda_Index;
    log.Header.Log_Chip_Code = Recorded_Chip_Code();
    log.Samples = samples_;
    return log;
}

QString Log_Recorder::Save(const QString& path)
{
    const Log_File_Data log = Recorded_Log();
    QString reason = Write_Log_File(path, log.Header, log.Samples);
    // A failed save clears the flag even after an earlier success, so Unsaved() reports the
    // stopped recording again.
    saved_ = reason.isEmpty();
    return reason;
}
