// An hour of real-time recording (a tick every 30 ms, the ECU on the fuel
// chip throughout) run through the recorder at full speed, and the heap it
// holds at the end: bytes a sample and for the whole hour, beside the bytes
// of one sample's record and of the log file the hour makes. No target is
// set for the recorder's memory; the figures are printed for the table.
#include <cstdio>
#include <malloc.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/setup_read.h"
#include "logging/log_recorder.h"
#include "support/figure_line.h"
#include "support/test_environment.h"

namespace {

// Bytes the heap has handed out and not taken back, mapped blocks included.
double Heap_In_Use()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    Prepare_Test_Environment(home.path());
    QCoreApplication app(argc, argv);

    // A running engine on the fuel chip, as the recorder's tests set it.
    Setup.Cylinder_Count = 4;
    Setup.Trigger_Degrees = 40;
    Setup.Inj_Ms_Per_Count = 0.029f;
    Live_Frame.Rpm_Period_Lo = 100;
    Live_Frame.Rpm_Period_Hi = 2;
    Live_Frame.Injection_Count = 80;
    Live_Frame.Load_Site = 9;
    Live_Frame.Chip_Code = Chip_Fuel;
    Connection.Chip_Family = Chip_Fuel;

    Log_Recorder recorder;
    const double heap_before = Heap_In_Use();
    QElapsedTimer wall;
    wall.start();
    recorder.Start(0);
    int64_t ms = 0;
    while (recorder.Tick(ms) != Log_Recorder::Tick_Result::Limit_Reached)
        ms += 30;
    recorder.Stop();
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double held = Heap_In_Use() - heap_before;
    const int32_t samples = recorder.Log_Sample_Count();
    if (samples <= 0) {
        std::fprintf(stderr, "the recorder took no sample\n");
        return 1;
    }
    const QString path = home.filePath(QStringLiteral("hour.osl"));
    const QString failure = recorder.Save(path);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    const double per_sample = held / samples;
    const double hour_mb = held / 1e6;
    std::printf("recorder: %d samples in one hour of 30 ms ticks, run in %.2f s\n", samples, seconds);
    std::printf("  heap held by the samples  %10.0f bytes  (%.1f MB)\n", held, hour_mb);
    std::printf("  bytes a sample            %10.1f  (the record itself %zu bytes; the vector's spare room included)\n",
                per_sample, sizeof(Log_Sample));
    std::printf("  the hour's log file       %10lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    Print_Figure("recorder memory, bytes a sample", per_sample, 1, "bytes");
    Print_Figure("recorder memory, one hour of recording", hour_mb, 2, "MB");
    return 0;
}
