#pragma once
// Real-time logs for tests: samples 30 ms apart with values a test chooses,
// written where the viewer looks for them.
#include <functional>
#include <vector>
#include <QString>

#include "logging/log_file.h"

// `count` samples; `value(sample, channel)` gives each channel's value.
std::vector<Log_Sample> Make_Log_Samples(int count, const std::function<float(int, int)>& value);
// Writes a log (chip code and lambda index as given) and fails the test when it cannot.
void Write_Test_Log(const QString& path, const std::vector<Log_Sample>& samples, int chip_code = 50,
                    int lambda_index = 2);
// A log of 100 samples at the default log file, so the viewer has one to open.
void Write_Default_Test_Log();
