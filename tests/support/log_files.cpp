/*
 * Makes evenly spaced samples from a caller's function and writes them through the program's own
 * log writer, so a test's log has the format the program writes.
 */
#include "support/log_files.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

#include "logging/log_path_setting.h"

std::vector<Log_Sample> Make_Log_Samples(int count, const std::function<float(int, int)>& value)
{
    std::vector<Log_Sample> samples(static_cast<size_t>(count));
    for (int h = 0; h < count; ++h) {
        Log_Sample& s = samples[static_cast<size_t>(h)];
        const int ms = h * 30;
        // The time is split into parts that each wrap: sample 34 is at 1020 ms, stored as 1 s and
        // 20 ms, and sample 2001 at 60030 ms, stored as 1 min, 0 s and 30 ms. After an hour the
        // minutes start again at 0.
        s.Elapsed_Ms = static_cast<int16_t>(ms % 1000);
        s.Elapsed_Sec = static_cast<int16_t>(ms / 1000 % 60);
        s.Elapsed_Min = static_cast<int16_t>(ms / 60000 % 60);
        for (int c = 0; c < Log_Channel_Count; ++c)
            s.Channel_Value[static_cast<size_t>(c)] = value(h, c);
    }
    return samples;
}

void Write_Test_Log(const QString& path, const std::vector<Log_Sample>& samples, int chip_code, int lambda_index)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Log_File_Header header;
    header.Log_Chip_Code = static_cast<int16_t>(chip_code);
    header.Log_Lambda_Index = lambda_index;
    const QString error = Write_Log_File(path, header, samples);
    // A fatal assertion only leaves this function; the calling test runs on unless it checks for
    // the failure itself.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

void Write_Default_Test_Log()
{
    Write_Test_Log(Default_Log_File(), Make_Log_Samples(100, [](int h, int c) { return static_cast<float>(h + c); }));
}
