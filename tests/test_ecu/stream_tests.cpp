// What Test_Ecu puts on the line: frame layout, pacing, speed mismatch, the
// other device kinds, and the line faults a test can ask for.
#include <bitset>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>
#include <thread>

#include "support/frame_builder.h"
#include "support/test_ecu.h"
#include "test_ecu/slave_port.h"

namespace {

// Builds a Test_Ecu for each case and checks the bytes it streams, or the frame it would stream,
// against what it was set up to show. Options go in before the ECU is constructed; memory, live
// values, page and cursor are set on it afterwards. Reads consume the line in order, so the tests
// of pace and silence first wait for a frame or drain bytes still on their way, and then measure.
// Frames_Sent() and Program_Baud() give the ECU's own view beside the bytes, which tells real
// frames from garbage: garbage does not raise the frame count.
Test_Ecu_Options At(int baud, Ecu_Kind kind = Ecu_Kind::Three_Chip)
{
    Test_Ecu_Options options;
    options.Baud = baud;
    options.Kind = kind;
    return options;
}

// The values rise by one from `first`, so a cell shown in the wrong place changes the text.
// Page_Bytes(100) gives 100 to 131. A start from 53 to 84 would put 84, the "T", among the data
// and upset readers that hunt for it.
std::string Page_Bytes(int first)
{
    std::string bytes;
    for (int i = 0; i < Page_Size; ++i)
        bytes.push_back(static_cast<char>(first + i));
    return bytes;
}

TEST(Test_Ecu_Stream, Frame_Shows_Two_Pages_Live_Values_Cursor_And_Chip)
{
    Test_Ecu ecu(At(230400));
    ecu.Set_Page(Ecu_Chip::Fuel, 4, Page_Bytes(100));
    ecu.Set_Page(Ecu_Chip::Fuel, 5, Page_Bytes(160));
    ecu.Set_Cell(Ecu_Chip::Fuel, 4, 7, 84); // a "T" inside the data is just a value
    ecu.Set_Page(Ecu_Chip::Aux, 4, Page_Bytes(1)); // another chip's memory does not show
    ecu.Set_Live_Byte(Frame_Byte::Load_Site, 12);
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Hi, 0x12);
    ecu.Set_Live_Byte(Frame_Byte::Rpm_Period_Lo, 0x34);
    ecu.Set_Live_Byte(Frame_Byte::Water_Temp_Raw, 90);
    ecu.Set_Live_Byte(Frame_Byte::Accel_Count, 7);
    ecu.Set_Live_Byte(Ecu_Chip::Fuel, Frame_Byte::Tps_Raw, 55);
    // The chip code and page echo follow from the ECU's own state. A refused 99 must also leave no
    // trace: the frame expected below still shows page 4 and the fuel chip.
    EXPECT_FALSE(ecu.Set_Live_Byte(Frame_Byte::Chip_Code, 99));
    EXPECT_FALSE(ecu.Set_Live_Byte(Frame_Byte::Page_Echo, 99));
    ecu.Select_Page(4);
    ecu.Set_Cursor(40);

    Frame_Builder expected;
    // Cell 7 comes after the whole page, which would otherwise put 107 back over the 84.
    expected.Set_Cells_A(Page_Bytes(100)).Set_Cells_B(Page_Bytes(160)).Set_Cell(7, 84);
    // The period joins the two bytes set above, high byte first: 0x12 and 0x34 make 0x1234.
    expected.Set_Load_Site(12).Set_Rpm_Period(0x1234).Set_Water_Temp_Raw(90).Set_Accel_Count(7).Set_Tps_Raw(55);
    expected.Set_Page_Echo(4).Set_Range_Mode('0').Set_Cursor_Cell(40).Set_Chip_Code(Chip_Fuel);
    EXPECT_EQ(ecu.Current_Frame(), expected.Text());

    Slave_Port port(ecu.Slave_Path(), 230400);
    ASSERT_TRUE(port.Is_Open());
    // Searches for the text because Next_Frame() could lock on to the "T" in cell 7: 86 bytes
    // further on stands cell 7 of the following frame, again a "T", so a shifted frame would pass
    // as whole.
    EXPECT_TRUE(port.Read_Until(expected.Text() + expected.Text(), 3000)) << "two whole frames back to back";
    EXPECT_EQ(ecu.Program_Baud(), 230400);
}

TEST(Test_Ecu_Stream, Last_Page_Shows_Zeros_For_The_Page_Beyond)
{
    Test_Ecu ecu(At(230400));
    ecu.Set_Page(Ecu_Chip::Fuel, 63, Page_Bytes(1));
    ecu.Select_Page(63);
    const std::string frame = ecu.Current_Frame();
    EXPECT_EQ(frame.substr(0, 32), Page_Bytes(1));
    // The second half of the cells would come from page 64, which does not exist. The zeros are
    // built by count, as a literal would end at its first zero.
    EXPECT_EQ(frame.substr(32, 32), std::string(32, '\0'));
    EXPECT_EQ(Byte_At(frame, Frame_Byte::Page_Echo), 63);
}

TEST(Test_Ecu_Stream, Frames_Are_Paced_At_The_Line_Speed_Unless_Fast)
{
    Test_Ecu ecu(At(57600));
    Slave_Port port(ecu.Slave_Path(), 57600);
    ASSERT_FALSE(port.Next_Frame(2000).empty());

    // 86 bytes take 14.9 ms at 57600 baud: 500 ms carry about 3350 bytes.
    // Bounded by the time the reading really took, which a busy machine
    // stretches; a few frames more come from the ECU catching up a little.
    const auto read_start = std::chrono::steady_clock::now();
    const std::string paced = port.Read_For(500);
    const double read_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - read_start).count();
    // A byte takes ten bits on the line, so 57600 baud carries 5.76 bytes a millisecond. A read of
    // exactly 500 ms may hold 2880 bytes plus four frames of 86, 3224 in all.
    EXPECT_LE(static_cast<double>(paced.size()), read_ms * 57600 / 10 / 1000 + 4 * Frame_Length)
        << "faster than the line allows: " << paced.size() << " bytes in " << read_ms << " ms";
    EXPECT_EQ(port.Read(600, 10000).size(), 600u) << "the frames stopped";

    // Unpaced, more comes than the line would carry in the time taken, with
    // room to spare: once the reader runs it finds the stream far ahead.
    ecu.Set_Paced(false);
    // Throws away bytes sent at the old pace before the clock starts, so that they do not count
    // towards the fast stream.
    port.Read_For(50);
    const auto start = std::chrono::steady_clock::now();
    size_t fast = 0;
    bool ahead = false;
    for (double seconds = 0; !ahead && seconds < 10;) {
        fast += port.Read(1 << 16, 20).size();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // After 0.4 s the line would have carried 2304 bytes; with one frame added and times four
        // the bound is 9560. The floor of 8192 matters early on, when a burst of little more than
        // 344 bytes would otherwise be enough.
        ahead = fast > 8192 && fast > 4 * (seconds * 57600 / 10 + Frame_Length);
    }
    EXPECT_TRUE(ahead) << fast << " bytes";
    ecu.Set_Paced(true);
}

TEST(Test_Ecu_Stream, Other_Speed_Gives_Bytes_Without_T_Until_Speeds_Match)
{
    Test_Ecu ecu(At(57600));
    Slave_Port port(ecu.Slave_Path(), 115200);
    const std::string garbage = port.Read_For(300);
    EXPECT_GT(garbage.size(), 200u) << "garbage comes at the frame pace";
    EXPECT_EQ(garbage.find(End_Marker_Char), std::string::npos);
    EXPECT_EQ(ecu.Program_Baud(), 115200);
    EXPECT_EQ(ecu.Frames_Sent(), 0);

    port.Set_Baud(57600);
    // Garbage left in the input does no harm here: it holds no "T", so the hunt runs past it to
    // the first real frame.
    EXPECT_FALSE(port.Next_Frame(2000).empty());
    EXPECT_EQ(ecu.Program_Baud(), 57600);

    // The ECU changes its own speed: garbage again.
    ecu.Set_Baud(19200);
    // Frames sent before the change may still be on their way, and their "T" would fail the next
    // check.
    port.Read_For(100);
    EXPECT_EQ(port.Read_For(300).find(End_Marker_Char), std::string::npos);
}

TEST(Test_Ecu_Stream, Other_Speed_Garbage_Holds_T_Only_When_Asked)
{
    for (const bool every_byte : {false, true}) {
        SCOPED_TRACE(every_byte ? "every byte" : "without T");
        Test_Ecu_Options options = At(230400);
        options.Garbage_Holds_Every_Byte = every_byte;
        options.Garbage_Seed = 7;
        Test_Ecu ecu(options);
        Slave_Port port(ecu.Slave_Path(), 115200);
        const std::string garbage = port.Read(8192, 5000);
        // A short sample would miss values by chance and fail the count below for the wrong
        // reason; 8192 bytes are 32 for each of the 256 values on average.
        ASSERT_EQ(garbage.size(), 8192u);
        std::bitset<256> values;
        for (const char c : garbage)
            values.set(static_cast<uint8_t>(c));
        EXPECT_EQ(values.test(static_cast<uint8_t>(End_Marker_Char)), every_byte);
        EXPECT_EQ(values.count(), every_byte ? 256u : 255u) << "every other value shows";
        EXPECT_EQ(ecu.Frames_Sent(), 0);
    }
}

TEST(Test_Ecu_Stream, Single_Chip_Reports_Its_Code)
{
    Test_Ecu_Options options = At(230400, Ecu_Kind::Single_Chip);
    options.Single_Chip_Code = Chip_Single_B;
    Test_Ecu ecu(options);
    Slave_Port port(ecu.Slave_Path(), 230400);
    const std::string frame = port.Next_Frame(2000);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(Byte_At(frame, Frame_Byte::Chip_Code), Chip_Single_B);
}

TEST(Test_Ecu_Stream, Short_Frames_End_In_T_Every_51_Bytes)
{
    Test_Ecu ecu(At(230400, Ecu_Kind::Short_Frames));
    // An 84 in memory must not come out as a "T" within a short frame; the loop below would report
    // it as a marker out of place.
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 3, 84);
    Slave_Port port(ecu.Slave_Path(), 230400);
    // Read_Until() takes what arrives in slices of 20 ms and does not stop at the "T" itself. The
    // positions counted below therefore need the last slice to end where a frame ends.
    ASSERT_TRUE(port.Read_Until("T", 2000));
    const std::string stream = port.Read(10 * Short_Frame_Length, 3000);
    ASSERT_EQ(stream.size(), static_cast<size_t>(10 * Short_Frame_Length));
    // Checks both ways: a "T" at 50, 101 and so on, and none between them.
    for (size_t i = 0; i < stream.size(); ++i)
        EXPECT_EQ(stream[i] == End_Marker_Char, (i + 1) % Short_Frame_Length == 0) << "at " << i;
}

TEST(Test_Ecu_Stream, Other_Stream_Repeats_Its_Pattern)
{
    {
        Test_Ecu ecu(At(230400, Ecu_Kind::Other_Stream));
        Slave_Port port(ecu.Slave_Path(), 230400);
        ASSERT_TRUE(port.Read_Until("T", 2000));
        const std::string stream = port.Read(4 * 173, 3000);
        ASSERT_EQ(stream.size(), 4u * 173);
        std::vector<size_t> t_positions;
        for (size_t i = 0; i < stream.size(); ++i)
            if (stream[i] == End_Marker_Char)
                t_positions.push_back(i);
        // With fewer than two positions the loop below would check nothing and still pass. Four
        // passes of the pattern hold eight.
        ASSERT_GE(t_positions.size(), 4u);
        for (size_t k = 1; k < t_positions.size(); ++k) {
            // Gaps do not depend on where in the pattern the read began: 86 to 173 is 87 bytes,
            // and 173 to 86 of the next pass is 86.
            const size_t gap = t_positions[k] - t_positions[k - 1];
            EXPECT_TRUE(gap == 86 || gap == 87) << gap; // "T" at 86 and 173 of 173
        }
    }
    {
        Test_Ecu_Options options = At(230400, Ecu_Kind::Other_Stream);
        options.Pattern = "abc";
        Test_Ecu ecu(options);
        Slave_Port port(ecu.Slave_Path(), 230400);
        EXPECT_TRUE(port.Read_Until("abcabcabcabc", 2000));
    }
}

TEST(Test_Ecu_Stream, Noise_Never_Holds_T)
{
    Test_Ecu ecu(At(230400, Ecu_Kind::Noise));
    Slave_Port port(ecu.Slave_Path(), 230400);
    const std::string noise = port.Read_For(300);
    EXPECT_GT(noise.size(), 1000u);
    EXPECT_EQ(noise.find(End_Marker_Char), std::string::npos);
}

TEST(Test_Ecu_Stream, Stop_Resume_Drop_And_Insert)
{
    Test_Ecu ecu(At(230400));
    ecu.Set_Live_Byte(Frame_Byte::Battery_Raw, 140);
    Slave_Port port(ecu.Slave_Path(), 230400);
    ASSERT_FALSE(port.Next_Frame(2000).empty());
    // This copy serves both comparisons below, as the page, cursor and live values stay unchanged
    // from here on.
    const std::string frame = ecu.Current_Frame();

    ecu.Stop_Streaming();
    port.Read_For(50);
    EXPECT_EQ(port.Read_For(200), "") << "a stopped ECU is silent";

    // Asked for while the stream is stopped, so the loss falls on the first frame after resuming:
    // 76 bytes of it arrive, then a whole frame of 86.
    ecu.Drop_Next_Bytes(10);
    ecu.Resume_Streaming();
    EXPECT_EQ(port.Read(2 * Frame_Length - 10, 2000), frame.substr(10) + frame);

    ecu.Stop_Streaming();
    // The stream ran on after the 162 bytes read above; what is left of it must go, or the next
    // read would not begin with "xyz".
    port.Read_For(50);
    ecu.Insert_Before_Next_Frame("xyz");
    ecu.Resume_Streaming();
    EXPECT_EQ(port.Read(3 + Frame_Length, 2000), "xyz" + frame);
}

TEST(Test_Ecu_Stream, Nothing_Is_Written_While_The_Slave_Is_Closed)
{
    Test_Ecu ecu(At(57600));
    {
        Slave_Port port(ecu.Slave_Path(), 57600);
        ASSERT_FALSE(port.Next_Frame(2000).empty());
    }
    // Gives the ECU time to notice the closed port before its count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t frames = ecu.Frames_Sent();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // At this speed 300 ms have room for about 20 frames, so an unchanged count means that the
    // stream really rests.
    EXPECT_EQ(ecu.Frames_Sent(), frames);

    // Reopened without clearing its input: no stale backlog from the closed time.
    const auto opened_at = std::chrono::steady_clock::now();
    // Opened by hand because the constructor of Slave_Port flushes the input and would hide a
    // backlog.
    const int reopened = open(ecu.Slave_Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reopened, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char buffer[65536];
    ssize_t n = read(reopened, buffer, sizeof buffer);
    // A busy machine may start the stream late: its first frame is waited for.
    while (n <= 0 && std::chrono::steady_clock::now() - opened_at < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = read(reopened, buffer, sizeof buffer);
    }
    // A busy machine may sleep longer than asked: the line time that really passed is the bound.
    const auto open_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened_at).count();
    close(reopened);
    EXPECT_GT(n, 0) << "frames resume on reopening";
    // The added millisecond makes up for open_ms being rounded down. After 100 ms the bound is 581
    // + 344 = 925 bytes, while the 350 ms spent closed would have added about 2000.
    EXPECT_LE(n, 5760 * (open_ms + 1) / 1000 + 4 * Frame_Length) << "only the line time since reopening";
}

TEST(Test_Ecu_Stream, Hang_Up_Ends_The_Line)
{
    Test_Ecu ecu(At(230400));
    Slave_Port port(ecu.Slave_Path(), 230400);
    ASSERT_FALSE(port.Next_Frame(2000).empty());
    ecu.Hang_Up();
    port.Read_For(100); // what was already on its way
    pollfd entry{port.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 1000), 1);
    // poll() reports a hang-up whether or not it was asked for, so requesting POLLIN is enough.
    EXPECT_NE(entry.revents & POLLHUP, 0);
    char byte = 0;
    // A hung-up line may give end of file or an error; both count, but a byte does not.
    EXPECT_LE(read(port.Fd(), &byte, 1), 0);
    ecu.Hang_Up(); // twice is harmless
    EXPECT_EQ(ecu.Program_Baud(), 0);
}

} // namespace
