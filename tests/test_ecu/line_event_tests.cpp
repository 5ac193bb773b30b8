// What a real ECU does to the line on its own: it loses power and comes back,
// its adapter is pulled and plugged in again, its cursor and cells move with
// no command, and it carries commands out late.
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "platform/comm_port.h"
#include "support/com_ports.h"
#include "support/test_ecu.h"
#include "support/wait_bound.h"
#include "test_ecu/slave_port.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

Test_Ecu_Options At(int baud)
{
    Test_Ecu_Options options;
    options.Baud = baud;
    return options;
}

std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// The next frame on the program's own port that satisfies `condition`: 86
// bytes between two "T" (for frames without "T" among their data). Empty on
// time-out or when the port reads nothing more.
template <typename Condition>
std::string Port_Frame_Where(Comm_Port& port, Condition condition, int timeout_ms)
{
    std::string seen;
    const auto end = Clock::now() + milliseconds(Wait_Bound(timeout_ms));
    while (Clock::now() < end) {
        port.Wait_For_Input(20);
        seen += port.Input();
        size_t from = 0;
        for (;;) {
            const size_t t = seen.find(End_Marker_Char, from);
            if (t == std::string::npos || t + Frame_Length >= seen.size()) {
                seen.erase(0, std::min(t, seen.size()));
                break;
            }
            if (seen[t + Frame_Length] != End_Marker_Char) {
                from = t + 1;
                continue;
            }
            const std::string frame = seen.substr(t + 1, Frame_Length);
            if (condition(frame))
                return frame;
            from = t + Frame_Length;
        }
    }
    return {};
}

auto Page_Is(int page)
{
    return [page](const std::string& frame) { return Byte_At(frame, Frame_Byte::Page_Echo) == page; };
}

TEST(Test_Ecu_Line_Events, Power_Cycle_Is_Silent_Then_Streams_From_Power_Up_With_Memory_Kept)
{
    Test_Ecu ecu(At(230400));
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 5, 10);
    ecu.Set_Cell(Ecu_Chip::Aux, 5, 5, 20);
    Slave_Port port(ecu.Slave_Path(), 230400);
    ASSERT_FALSE(port.Next_Frame(2000).empty());

    // The second "I" from now on switches it off for 500 ms.
    constexpr int Off_Ms = 500;
    ecu.Power_Cycle_On_Received('I', 2, Off_Ms);
    port.Write("f" + Byte(5) + "WQI"); // page 5, cursor 5, aux chip, range mode, one step up
    const std::string before = port.Frame_Where(
        [](const std::string& f) { return Byte_At(f, Frame_Byte::Chip_Code) == Chip_Aux && Byte_At(f, 5) == 21; },
        Wait_Bound(3000));
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(Byte_At(before, Frame_Byte::Page_Echo), 5);
    EXPECT_EQ(Byte_At(before, Frame_Byte::Cursor_Cell), 5);
    EXPECT_EQ(Byte_At(before, Frame_Byte::Range_Mode), '2');

    const auto sent_at = Clock::now();
    port.Write("II"); // the first switches it off; the second comes while it is off
    ASSERT_TRUE(ecu.Wait_For_Received("II", 3000));
    const int64_t frames_at_off = ecu.Frames_Sent();
    std::this_thread::sleep_for(milliseconds(100));
    const int64_t frames_later = ecu.Frames_Sent();
    if (Clock::now() < sent_at + milliseconds(Off_Ms)) { // a busy machine may have slept past the off time
        EXPECT_EQ(frames_later, frames_at_off) << "frames while switched off";
    }

    const std::string after = port.Frame_Where(
        [](const std::string& f) { return Byte_At(f, Frame_Byte::Chip_Code) == Chip_Fuel; }, Wait_Bound(5000));
    const auto back_after = Clock::now() - sent_at;
    ASSERT_FALSE(after.empty()) << "never came back";
    EXPECT_GE(back_after, milliseconds(Off_Ms)) << "back before its off time";
    EXPECT_EQ(Byte_At(after, Frame_Byte::Page_Echo), 0);
    EXPECT_EQ(Byte_At(after, Frame_Byte::Cursor_Cell), 0);
    EXPECT_EQ(Byte_At(after, Frame_Byte::Range_Mode), '0');
    EXPECT_EQ(Byte_At(after, 5), 10) << "the fuel chip's memory is kept";
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Aux, 5 * Page_Size + 5), 21) << "neither later step was carried out";
    EXPECT_EQ(ecu.Command_Count('I'), 1);
    EXPECT_EQ(ecu.Power_Cycles(), 1);

    // Switched off by hand, and only once by the armed command; a silent ECU
    // streams again after power-up.
    port.Write("fII");
    ASSERT_FALSE(port.Frame_Where(Page_Is(5), Wait_Bound(3000)).empty());
    EXPECT_EQ(ecu.Power_Cycles(), 1);
    ecu.Stop_Streaming();
    const auto cut_at = Clock::now();
    ecu.Power_Cycle(300);
    ASSERT_FALSE(port.Frame_Where(Page_Is(0), Wait_Bound(5000)).empty());
    EXPECT_GE(Clock::now() - cut_at, milliseconds(300));
    EXPECT_EQ(ecu.Power_Cycles(), 2);
}

TEST(Test_Ecu_Line_Events, Unplug_Hangs_Up_The_Programs_Port_And_Plug_In_Brings_A_Fresh_Line)
{
    Test_Ecu ecu(At(230400));
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 0, 33);
    Com_Port_Setup ports({{1, ecu.Device_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    ASSERT_TRUE(port.Set_Settings("230400,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(true));
    ASSERT_TRUE(port.Output("f"));
    ASSERT_FALSE(Port_Frame_Where(port, Page_Is(5), 3000).empty());

    // Pulled in the middle of a chip read.
    ASSERT_TRUE(port.Output("G"));
    const auto end = Clock::now() + milliseconds(Wait_Bound(3000));
    while (ecu.Bulk() != Bulk_Mode::Chip_Read && Clock::now() < end)
        std::this_thread::sleep_for(milliseconds(1));
    ASSERT_EQ(ecu.Bulk(), Bulk_Mode::Chip_Read);
    ASSERT_TRUE(port.Output("."));
    ecu.Unplug();
    EXPECT_FALSE(ecu.Plugged_In());
    EXPECT_EQ(ecu.Bulk_Aborted(Bulk_Mode::Chip_Read), 1);

    EXPECT_FALSE(port.Output(".")) << "a write to a pulled adapter fails";
    EXPECT_FALSE(port.Wait_For_Input(100));
    EXPECT_FALSE(port.PortOpen()) << "the port closes with its device";
    EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Gone);
    EXPECT_FALSE(port.Set_PortOpen(true));
    EXPECT_EQ(port.Last_Refusal(), Comm_Port::Refusal::Missing);

    ecu.Plug_In();
    EXPECT_TRUE(ecu.Plugged_In());
    ASSERT_TRUE(port.Set_PortOpen(true)) << port.Refusal_Text().toStdString();
    const std::string fresh = Port_Frame_Where(port, [](const std::string&) { return true; }, 3000);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(Byte_At(fresh, Frame_Byte::Page_Echo), 0) << "streaming as after power-up";
    EXPECT_EQ(Byte_At(fresh, Frame_Byte::Chip_Code), Chip_Fuel);
    EXPECT_EQ(Byte_At(fresh, 0), 33) << "memory kept";
    ASSERT_TRUE(port.Output("f"));
    EXPECT_FALSE(Port_Frame_Where(port, Page_Is(5), 3000).empty()) << "the new line carries commands";
}

TEST(Test_Ecu_Line_Events, As_A_Real_Ecu_A_Read_Outlasts_The_Pulled_Adapter_And_Any_Silence)
{
    Test_Ecu ecu(Real_Ecu_Options(230400));
    std::string image(Chip_Size, '\0');
    for (int i = 0; i < Chip_Size; ++i)
        image[static_cast<size_t>(i)] = static_cast<char>(i * 7 % 256);
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, image);
    Com_Port_Setup ports({{1, ecu.Device_Path()}});
    Comm_Port port;
    port.Set_CommPort(1);
    ASSERT_TRUE(port.Set_Settings("230400,N,8,1"));
    ASSERT_TRUE(port.Set_PortOpen(true));
    ASSERT_FALSE(Port_Frame_Where(port, [](const std::string&) { return true; }, 3000).empty());

    // Pulled after ten characters of a chip read, and left longer than the
    // bulk time-out the other ECUs keep.
    ASSERT_TRUE(port.Output("G"));
    const auto end = Clock::now() + milliseconds(Wait_Bound(3000));
    while (ecu.Bulk() != Bulk_Mode::Chip_Read && Clock::now() < end)
        std::this_thread::sleep_for(milliseconds(1));
    do
        port.Clear_Input(); // frames that were on their way
    while (port.Wait_For_Input(30));
    std::string answers;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(port.Output("."));
        ASSERT_TRUE(port.Wait_For_Input(Wait_Bound(2000)));
        answers += port.Take(1);
    }
    ecu.Unplug();
    port.Wait_For_Input(100);
    ASSERT_FALSE(port.PortOpen()) << "the port closes with its device";
    std::this_thread::sleep_for(milliseconds(3500));
    ecu.Plug_In();
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::Chip_Read);
    EXPECT_EQ(ecu.Bulk_Aborted(Bulk_Mode::Chip_Read), 0);

    // Silent on the new line until asked, then the rest of the chip and the end.
    ASSERT_TRUE(port.Set_PortOpen(true)) << port.Refusal_Text().toStdString();
    EXPECT_FALSE(port.Wait_For_Input(200)) << "a read streams nothing";
    for (int i = 10; i <= Chip_Size; ++i) {
        ASSERT_TRUE(port.Output("."));
        ASSERT_TRUE(port.Wait_For_Input(Wait_Bound(2000))) << "no answer to dot " << i + 1;
        answers += port.Take(1);
    }
    EXPECT_EQ(answers.substr(0, Chip_Size), image);
    EXPECT_EQ(answers.substr(Chip_Size), "T");
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Read), 1);
    EXPECT_FALSE(Port_Frame_Where(port, [](const std::string&) { return true; }, 3000).empty())
        << "frames once the read has ended";
}

TEST(Test_Ecu_Line_Events, Cursor_And_Cells_Move_By_Themselves)
{
    // 57600 baud: the stepping cells stay clear of "T" for the whole test.
    Test_Ecu ecu(At(57600));
    ecu.Set_Page(Ecu_Chip::Fuel, 3, Byte(90) + Byte(110) + Byte(7));
    Slave_Port port(ecu.Slave_Path(), 57600);
    ASSERT_FALSE(port.Next_Frame(2000).empty());

    ecu.Select_Page(3);
    ecu.Set_Cursor(9);
    ecu.Set_Self_Changing_Cells(Ecu_Chip::Fuel, 3, 2);
    const std::string first = port.Frame_Where(
        [](const std::string& f) { return Byte_At(f, Frame_Byte::Page_Echo) == 3 && Byte_At(f, 0) != 90; },
        Wait_Bound(3000));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Byte_At(first, Frame_Byte::Cursor_Cell), 9);
    for (int frame = 1; frame <= 5; ++frame) {
        const std::string next = port.Following_Frame(Wait_Bound(2000));
        ASSERT_FALSE(next.empty());
        // One step a frame; frames lost to a reader too slow for the line make it larger.
        const int step = static_cast<uint8_t>(Byte_At(next, 0) - Byte_At(first, 0));
        if (ecu.Overflows() == 0) {
            EXPECT_EQ(step, frame);
        } else {
            EXPECT_GE(step, frame);
        }
        EXPECT_EQ(static_cast<uint8_t>(Byte_At(next, 1) - Byte_At(first, 1)), step) << "the cells move together";
        EXPECT_EQ(Byte_At(next, 2), 7) << "beyond the count nothing moves";
    }
    EXPECT_EQ(ecu.Received(), "") << "all without a command";

    ecu.Set_Self_Changing_Cells(Ecu_Chip::Fuel, 3, 0);
    ASSERT_TRUE(ecu.Wait_For_Frames(2, 2000));
    port.Read_For(30); // what was on its way
    const std::string still = port.Next_Frame(Wait_Bound(2000));
    EXPECT_EQ(port.Next_Frame(Wait_Bound(2000)).substr(0, 2), still.substr(0, 2));
}

TEST(Test_Ecu_Line_Events, Lag_Carries_Commands_Out_Frames_Or_Milliseconds_Late)
{
    const struct {
        int frames;
        int ms;
    } cases[] = {{30, 0}, {0, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.ms << " ms");
        Test_Ecu ecu(At(230400));
        Slave_Port port(ecu.Slave_Path(), 230400);
        ASSERT_FALSE(port.Next_Frame(2000).empty());
        ecu.Set_Lag_Frames(c.frames);
        ecu.Set_Lag_Ms(c.ms);

        const auto sent_at = Clock::now();
        port.Write("e");
        int old_frames = 0;
        std::string frame;
        while (!(frame = port.Following_Frame(Wait_Bound(3000))).empty()
               && Byte_At(frame, Frame_Byte::Page_Echo) != 4)
            ++old_frames;
        ASSERT_FALSE(frame.empty()) << "never carried out";
        EXPECT_GE(Clock::now() - sent_at, milliseconds(c.ms));
        // Every frame sent after the command came shows the old page, unless
        // a reader too slow for the line lost some.
        if (ecu.Overflows() == 0) {
            EXPECT_GE(old_frames, c.frames);
        }
    }
}

} // namespace
