// The bulk protocols end to end, played from the program's side the way its
// transfer windows do it, and their ends by silence or a closed port.
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>

#include "support/test_ecu.h"
#include "test_ecu/slave_port.h"

namespace {

constexpr int Baud = 230400;

Test_Ecu_Options Options(int bulk_timeout_ms = 3000)
{
    Test_Ecu_Options options;
    options.Baud = Baud;
    options.Bulk_Timeout_Ms = bulk_timeout_ms;
    return options;
}

// Every byte value, "T" and the protocol letters among them.
std::string Sample_Image()
{
    std::string image(Chip_Size, '\0');
    for (int i = 0; i < Chip_Size; ++i)
        image[static_cast<size_t>(i)] = static_cast<char>((i * 37 + i / 256) & 0xFF);
    return image;
}

void Pause_Ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// After a protocol letter: once the ECU has taken it (`mode` runs), what was
// on its way is dropped until the line falls quiet, as the program does. A
// busy machine may take a while over both; false when they never happen.
bool Settle(const Test_Ecu& ecu, Slave_Port& port, Bulk_Mode mode)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ecu.Bulk() != mode) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pause_Ms(1);
    }
    while (!port.Read_For(30).empty()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
    }
    return true;
}

TEST(Test_Ecu_Bulk, Chip_Read_Answers_Each_Dot_Then_One_More_Character)
{
    Test_Ecu ecu(Options());
    ecu.Select_Chip(Ecu_Chip::Aux);
    ecu.Set_Chip_Image(Ecu_Chip::Aux, Sample_Image());
    Slave_Port port(ecu.Slave_Path(), Baud);
    ASSERT_FALSE(port.Next_Frame(2000).empty());

    port.Write("G");
    ASSERT_TRUE(Settle(ecu, port, Bulk_Mode::Chip_Read));
    EXPECT_EQ(port.Read_For(50), "") << "no frames while the read runs";

    std::string answers;
    for (int i = 0; i <= Chip_Size; ++i) {
        port.Write(".");
        const std::string answer = port.Read(1, 2000);
        ASSERT_EQ(answer.size(), 1u) << "no answer to dot " << i + 1;
        answers += answer;
    }
    EXPECT_EQ(answers.substr(0, Chip_Size), Sample_Image());
    EXPECT_EQ(answers.size(), static_cast<size_t>(Chip_Size + 1));
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Read), 1);
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::None);

    port.Write("C");
    const std::string frame = port.Frame_Where(
        [](const std::string& f) { return Byte_At(f, Frame_Byte::Page_Echo) == 62; }, 3000);
    EXPECT_FALSE(frame.empty()) << "frames resume after the read";
}

TEST(Test_Ecu_Bulk, Chip_Write_Answers_M_Then_Each_Byte_And_Ends_On_T)
{
    Test_Ecu ecu(Options());
    Slave_Port port(ecu.Slave_Path(), Baud);
    ASSERT_FALSE(port.Next_Frame(2000).empty());

    // The program closes its main port and opens its own before the "O".
    port.Close();
    Pause_Ms(50);
    Slave_Port own(ecu.Slave_Path(), Baud);
    own.Write("O");
    ASSERT_TRUE(own.Read_Until("M", 2000));
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::Chip_Write);
    own.Flush();

    const std::string image = Sample_Image();
    for (int i = 0; i < Chip_Size; ++i) {
        own.Write(image.substr(static_cast<size_t>(i), 1));
        ASSERT_EQ(own.Read(1, 2000).size(), 1u) << "no answer to byte " << i + 1;
    }
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::Chip_Write) << "only the T ends it";
    Pause_Ms(20);
    {
        // Right after the "T" the program puts the port back at the speed it
        // found and closes it, maybe before the ECU has looked at the line.
        const auto busy = ecu.Hold_Line();
        own.Write("T");
        own.Set_Baud(Pty_Pair::Idle_Baud);
        own.Close();
    }
    Pause_Ms(100);
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Write), 1);
    EXPECT_EQ(ecu.Bulk_Aborted(Bulk_Mode::Chip_Write), 0);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), image);

    Slave_Port main_port(ecu.Slave_Path(), Baud);
    EXPECT_FALSE(main_port.Next_Frame(2000).empty()) << "frames resume after the write";
}

TEST(Test_Ecu_Bulk, Log_Upload_Survives_The_Port_Hand_Over)
{
    Test_Ecu ecu(Options());
    std::string log(Ecu_Log_Size, '\0');
    for (size_t i = 0; i < log.size(); ++i)
        log[i] = static_cast<char>((i * 13 + i / 251) & 0xFF);
    ecu.Set_Log_Buffer(log);
    ecu.Select_Chip(Ecu_Chip::Aux);

    Slave_Port port(ecu.Slave_Path(), Baud);
    ASSERT_FALSE(port.Next_Frame(2000).empty());
    port.Write("P"); // on the main port, closed right after
    port.Close();
    Pause_Ms(200);
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::Log_Upload) << "the hang-up of the hand-over does not end it";

    Slave_Port own(ecu.Slave_Path(), Baud);
    ASSERT_TRUE(Settle(ecu, own, Bulk_Mode::Log_Upload));
    // The ECU answers dot by dot in order; sending them in batches keeps the test quick.
    std::string answers;
    constexpr int Batch = 1024;
    for (int sent = 0; sent <= Ecu_Log_Size; sent += Batch) {
        const int count = std::min(Batch, Ecu_Log_Size + 1 - sent);
        own.Write(std::string(static_cast<size_t>(count), '.'));
        const std::string part = own.Read(static_cast<size_t>(count), 5000);
        ASSERT_EQ(part.size(), static_cast<size_t>(count)) << "after " << sent;
        answers += part;
    }
    EXPECT_EQ(answers.substr(0, Ecu_Log_Size), log);
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Log_Upload), 1);
    EXPECT_FALSE(own.Next_Frame(2000).empty()) << "frames resume after the upload";
}

TEST(Test_Ecu_Bulk, Silence_Ends_A_Bulk_Mode)
{
    Test_Ecu ecu(Options(400));
    Slave_Port port(ecu.Slave_Path(), Baud);
    port.Write("G");
    ASSERT_TRUE(Settle(ecu, port, Bulk_Mode::Chip_Read));
    port.Write("..");
    EXPECT_EQ(port.Read(2, 2000).size(), 2u);
    EXPECT_TRUE(port.Next_Frame(3000).size() == static_cast<size_t>(Frame_Length)) << "frames after the watchdog";
    EXPECT_EQ(ecu.Bulk_Aborted(Bulk_Mode::Chip_Read), 1);

    // The next read starts again at the first byte.
    ecu.Set_Memory(Ecu_Chip::Fuel, 0, 201);
    port.Write("G");
    ASSERT_TRUE(Settle(ecu, port, Bulk_Mode::Chip_Read));
    port.Write(".");
    EXPECT_EQ(port.Read(1, 2000), std::string(1, static_cast<char>(201)));
}

TEST(Test_Ecu_Bulk, Closing_The_Port_Ends_A_Chip_Transfer)
{
    Test_Ecu ecu(Options(60000)); // only the hang-up can end it here
    {
        Slave_Port port(ecu.Slave_Path(), Baud);
        port.Write("O");
        ASSERT_TRUE(port.Read_Until("M", 2000));
        port.Write("abc");
        ASSERT_EQ(port.Read(3, 2000), "...");
    }
    Pause_Ms(100);
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::None);
    EXPECT_EQ(ecu.Bulk_Aborted(Bulk_Mode::Chip_Write), 1);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel).substr(0, 4), std::string("abc") + '\0') << "what came is kept";
}

TEST(Test_Ecu_Bulk, A_Stopped_Ecu_Gives_No_Answers)
{
    Test_Ecu ecu(Options());
    Slave_Port port(ecu.Slave_Path(), Baud);
    port.Write("G");
    ASSERT_TRUE(Settle(ecu, port, Bulk_Mode::Chip_Read));
    ecu.Stop_Streaming();
    port.Write(".");
    EXPECT_EQ(port.Read_For(200), "");
}

} // namespace
