// An hour of live frames recorded as the running program records them, on a
// clock the test moves: the program's memory grows by the recording itself
// and no more.
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "ecu/ecu_frame.h"
#include "logging/log_path_setting.h"
#include "logging/log_recorder.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/frame_builder.h"
#include "support/manual_clock.h"
#include "support/program_fixture.h"
#include "support/sanitizer_runtime.h"

namespace {

// Resident bytes once the allocator has handed back what is free, so only
// memory still in use counts.
int64_t Resident_Bytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    QTextStream in(&statm);
    int64_t total_pages = 0;
    int64_t resident_pages = 0;
    in >> total_pages >> resident_pages;
    return resident_pages * sysconf(_SC_PAGESIZE);
}

class Recording_Soak_Test : public Program_Fixture {
protected:
    // One 30 ms tick of the recorder with a new frame from the ECU. The
    // program's own timer is off: the test is the timer, on the test's clock.
    void Tick(Manual_Clock& clock)
    {
        clock.Advance_Ms(30);
        ++frames;
        frame.Set_Rpm_Period(static_cast<uint16_t>(2000 + frames % 5000))
            .Set_Tps_Raw(static_cast<uint8_t>(frames % 256))
            .Set_Map_Raw(static_cast<uint8_t>(frames / 7 % 256))
            .Set_Lambda_Raw(static_cast<uint8_t>(frames / 3 % 256))
            .Set_Cursor_Cell(static_cast<uint8_t>(frames % 64));
        Process_Frame(frame.Text());
        emit Main_Window().tmr_Log->Timer();
        if (frames % 100 == 0)
            QApplication::processEvents(); // repaints and deferred deletes run as in the program
    }

    void Record_Until_Stopped(Manual_Clock& clock)
    {
        frm_Main& main_window = Main_Window();
        main_window.submnu_Log->trigger();
        main_window.tmr_Log->Set_Enabled(false);
        while (main_window.Logging_Active)
            Tick(clock);
    }

    Frame_Builder frame;
    int frames = 0;
};

} // namespace

TEST_F(Recording_Soak_Test, AnHourOfLiveFramesGrowsMemoryByTheRecordingOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log_path = dir.filePath(QStringLiteral("soak.osl"));
    Start_Program();
    ASSERT_TRUE(Set_Log_Path(log_path).Saved);
    frm_Main& main_window = Main_Window();
    main_window.Enable_Menus();
    frame.Set_Chip_Code(Chip_Fuel);
    Process_Frame(frame.Text());
    Manual_Clock clock{QDateTime(QDate(2026, 12, 14), QTime(21, 0), Qt::UTC)};

    // A short recording first, so what the program makes once (the status
    // texts, the first save) is not counted.
    main_window.submnu_Log->trigger();
    main_window.tmr_Log->Set_Enabled(false);
    for (int tick = 0; tick < 200; ++tick)
        Tick(clock);
    main_window.submnu_Log->trigger();
    ASSERT_TRUE(script.Boxes().empty());
    const int64_t before = Resident_Bytes();

    Record_Until_Stopped(clock); // the hour's limit ends it, with its message, and saves it

    const int64_t after = Resident_Bytes();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith(QStringLiteral("The Data Logger has reached it's time limit of one hour.")));
    // A sample at 0 ms and one every 30 ms until the hour is up.
    ASSERT_EQ(Realtime_Recorder.Log_Sample_Count(), 120000);
    EXPECT_EQ(QFile(log_path).size(), 120001 * 128);
    const int64_t recording = 120000 * static_cast<int64_t>(sizeof(Log_Sample));
    const int64_t margin = 4 * 1024 * 1024;
    // AddressSanitizer holds freed memory back in quarantine, so the resident
    // size measures the sanitizer there; the plain build holds the limit.
    if (!Address_Sanitizer_Running()) {
        EXPECT_LE(after - before, recording + margin)
            << "grew by " << (after - before) << " bytes for a recording of " << recording;
    }
    std::printf("Resident memory grew by %lld bytes for a recording of %lld bytes\n",
                static_cast<long long>(after - before), static_cast<long long>(recording));
}
