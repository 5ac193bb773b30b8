// Finishing the read an ECU was left inside, on the program's own port with
// the ECU at the far end: what is asked of it, and when the asking stops.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "ecu/cut_read.h"
#include "ecu/serial_link.h"
#include "platform/com_port_table.h"
#include "platform/comm_port.h"
#include "support/serial_fixture.h"
#include "support/wait_bound.h"

namespace {

constexpr int Read_Answers = Chip_Size + 1; // the chip and the end

// Throws away what comes until nothing has come for 50 ms.
void Drain_Until_Quiet()
{
    do
        PORT().Clear_Input();
    while (PORT().Wait_For_Input(50));
}

// The ECU takes `letter` and stops its frames; `dots` of its answers are then taken.
void Start_Bulk(Test_Ecu& ecu, const char* letter, Bulk_Mode mode, int dots)
{
    ASSERT_TRUE(PORT().Output(letter));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wait_Bound(3000));
    while (ecu.Bulk() != mode && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(ecu.Bulk(), mode);
    Drain_Until_Quiet();
    for (int i = 0; i < dots; ++i) {
        ASSERT_TRUE(PORT().Output("."));
        ASSERT_TRUE(PORT().Wait_For_Input(Wait_Bound(2000)));
        PORT().Clear_Input();
    }
}

struct Finish_Case {
    const char* Name;
    // Leaves the ECU as the cut did; returns the characters noted as left.
    std::function<int64_t(Test_Ecu&)> Prepare;
    bool Same_Device; // the port names the device the read was cut on
    Read_Finish Result;
    int Most_Dots; // asked for, at most
    Bulk_Mode Left_In; // where the ECU stands afterwards
    bool Note_Kept = false;
};

void PrintTo(const Finish_Case& row, std::ostream* out) { *out << row.Name; }

class Cut_Read_Test : public Serial_Fixture, public ::testing::WithParamInterface<Finish_Case> {
protected:
    Cut_Read_Test() : Serial_Fixture(Real_Ecu_Options()) {}
    void TearDown() override
    {
        Forget_Cut_Read();
        Serial_Fixture::TearDown();
    }
};

} // namespace

TEST_P(Cut_Read_Test, AsksOnlyAnEcuInsideItsReadAndNoMoreThanItMayHold)
{
    const Finish_Case& row = GetParam();
    const int64_t left = row.Prepare(ecu);
    ASSERT_FALSE(HasFatalFailure());
    ecu.Clear_Received();
    Note_Cut_Read({1, row.Same_Device ? Com_Port_Device(1) : std::string("/dev/ttyUSB7"), "57600,N,8,1", left});

    EXPECT_EQ(Finish_Cut_Read(), row.Result);

    ecu.Wait_For_Received([](const std::string&) { return false; }, 100); // a last question on its way
    const std::string asked = ecu.Received();
    EXPECT_LE(std::count(asked.begin(), asked.end(), '.'), row.Most_Dots);
    EXPECT_EQ(asked.find_first_not_of('.'), std::string::npos) << "only questions";
    EXPECT_EQ(ecu.Bulk(), row.Left_In);
    EXPECT_LE(ecu.Command_Count('.'), 1) << "questions after the read had ended";
    EXPECT_EQ(Cut_Read_Left() > 0, row.Note_Kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cut_Read_Test,
    ::testing::Values(
        // Two answers were lost at the cut: the read ends two characters
        // before the count noted, and its frames stop the asking (one
        // question may be on its way as they come).
        Finish_Case{"InsideItsRead",
                    [](Test_Ecu& ecu) {
                        Start_Bulk(ecu, "G", Bulk_Mode::Chip_Read, 10);
                        return int64_t{Read_Answers - 10 + 2};
                    },
                    true, Read_Finish::Finished, Read_Answers - 10 + 1, Bulk_Mode::None},
        // An ECU with more to send than noted gets the count and a margin, no more.
        Finish_Case{"MoreThanNoted",
                    [](Test_Ecu& ecu) {
                        Start_Bulk(ecu, "P", Bulk_Mode::Log_Upload, 0);
                        return int64_t{100};
                    },
                    true, Read_Finish::Finished, 108, Bulk_Mode::Log_Upload},
        Finish_Case{"Streaming", [](Test_Ecu&) { return int64_t{Read_Answers}; }, true, Read_Finish::Streaming, 0,
                    Bulk_Mode::None},
        // The ECU is switched off: a few questions, and nothing said.
        Finish_Case{"NothingAnswers",
                    [](Test_Ecu& ecu) {
                        ecu.Power_Cycle(Wait_Bound(20000));
                        // Its last frames are not to come after the off.
                        ecu.Discard_On_Its_Way();
                        Drain_Until_Quiet();
                        return int64_t{Read_Answers};
                    },
                    true, Read_Finish::Silent, 4, Bulk_Mode::None},
        Finish_Case{"AnotherDevice",
                    [](Test_Ecu& ecu) {
                        Start_Bulk(ecu, "G", Bulk_Mode::Chip_Read, 0);
                        return int64_t{Read_Answers};
                    },
                    false, Read_Finish::Not_Noted, 0, Bulk_Mode::Chip_Read, true}),
    [](const ::testing::TestParamInfo<Finish_Case>& info) { return std::string(info.param.Name); });
