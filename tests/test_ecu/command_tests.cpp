// The command letters: what each does to the ECU's state and memory, as the
// frames then show it.
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "support/test_ecu.h"
#include "test_ecu/slave_port.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with a fresh ECU, on the
// fuel chip and page 0, and its own open port.
class Test_Ecu_Commands : public ::testing::Test {
protected:
    Test_Ecu_Commands() : Test_Ecu_Commands(Ecu_Kind::Three_Chip) {}
    explicit Test_Ecu_Commands(Ecu_Kind kind) : ecu_(Options(kind)), port_(ecu_.Slave_Path(), 230400) {}

    static Test_Ecu_Options Options(Ecu_Kind kind)
    {
        Test_Ecu_Options options;
        options.Baud = 230400;
        options.Kind = kind;
        return options;
    }

    // Sends the bytes and waits until the ECU has taken them (they act on receipt).
    void Send(const std::string& bytes)
    {
        // Without this, the same letter from an earlier Send could satisfy the wait below before
        // the new one has arrived.
        ecu_.Clear_Received();
        port_.Write(bytes);
        ASSERT_TRUE(ecu_.Wait_For_Received(bytes, 3000)) << "the ECU never received the command";
    }

    // Chip memory is flat, 32 cells to a page: page 60, cell 5 is byte 60 * 32 + 5 = 1925.
    uint8_t Fuel(int page, int cell) { return ecu_.Memory(Ecu_Chip::Fuel, page * Page_Size + cell); }

    // Must stay ahead of port_: members are built in this order and the port opens the path the
    // ECU provides. Destruction runs the other way, so the port closes first.
    Test_Ecu ecu_;
    Slave_Port port_;
};

TEST_F(Test_Ecu_Commands, Page_And_Cell_Commands_Show_In_The_Frame)
{
    ecu_.Set_Cell(Ecu_Chip::Fuel, 10, 0, 77);
    // A page command is 97 plus the page, here 107, and a cell command is the cell number itself,
    // here 40. Frames from before the command may still be on the line, so the test looks for one
    // that echoes page 10.
    Send(std::string(1, static_cast<char>(97 + 10)) + std::string(1, static_cast<char>(40)));
    const std::string frame = port_.Frame_Where(
        [](const std::string& f) { return Byte_At(f, Frame_Byte::Page_Echo) == 10; }, 3000);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(Byte_At(frame, Frame_Byte::Cursor_Cell), 40);
    EXPECT_EQ(Byte_At(frame, 0), 77);

    // Page 64 and cell 64 exist as commands; the page beyond the chip reads as zeros.
    Send(std::string(1, static_cast<char>(161)) + std::string(1, static_cast<char>(64)));
    EXPECT_EQ(ecu_.Page(), 64);
    EXPECT_EQ(ecu_.Cursor(), 64);
    const std::string last = ecu_.Current_Frame();
    EXPECT_EQ(last.substr(0, 64), std::string(64, '\0'));
    EXPECT_EQ(Byte_At(last, Frame_Byte::Cursor_Cell), 64);

    Send("C");
    EXPECT_EQ(ecu_.Page(), 62);
    EXPECT_EQ(Byte_At(ecu_.Current_Frame(), Frame_Byte::Page_Echo), 62);
}

TEST_F(Test_Ecu_Commands, Steps_Saturate_At_0_And_255)
{
    struct Case {
        uint8_t start;
        std::string steps;
        uint8_t expected;
    };
    const std::vector<Case> cases = {
        {100, "I", 101}, {100, "D", 99},  {100, "U", 108}, {100, "B", 92},
        {250, "U", 255}, {255, "I", 255}, {3, "B", 0},     {0, "D", 0},
        {254, "II", 255}, {10, "BBI", 1},
    };
    Send(std::string(1, static_cast<char>(97 + 60)) + std::string(1, static_cast<char>(5))); // page 60, not a fuel row
    for (const Case& c : cases) {
        ecu_.Set_Cell(Ecu_Chip::Fuel, 60, 5, c.start);
        Send(c.steps);
        EXPECT_EQ(Fuel(60, 5), c.expected) << int(c.start) << " " << c.steps;
    }
    // The cursor in the second half steps page n + 1.
    Send(std::string(1, static_cast<char>(37)) + "U");
    // Cursor 37 is 32 + 5, hence cell 5 of the page after 60. It held 0, so one U makes it 8.
    EXPECT_EQ(Fuel(61, 5), 8);
}

TEST_F(Test_Ecu_Commands, Range_Modes_Step_Several_Fuel_Rows_With_The_Cursor_Value)
{
    struct Case {
        char mode;
        int page;   // shown page n
        int cursor; // memory page p = n + cursor / 32
        std::vector<int> stepped;
    };
    std::vector<int> all_even;
    for (int p = 4; p <= 52; p += 2)
        all_even.push_back(p);
    const std::vector<Case> cases = {
        {'0', 4, 5, {4}},
        {'2', 4, 5, {4, 6, 8, 10}},
        {'2', 4, 37, {5, 7, 9, 11}},   // ignition rows follow ignition rows
        {'2', 50, 5, {50, 52}},        // not beyond the last row
        {'1', 4, 5, all_even},         // the shown row to the last row
        {'1', 52, 37, {53}},
        {'2', 54, 5, {54}},            // past the fuel rows: the cursor cell only
        {'2', 53, 37, {54}},
    };
    for (const Case& c : cases) {
        // Each row holds its own page number in the cursor's column, which shows whether rows are
        // stepped one by one or all take the cursor's new value. In mode '2' at page 4, cursor 5,
        // rows 4, 6, 8 and 10 must all become 4 + 8 = 12, not 12, 14, 16 and 18.
        std::string image(Chip_Size, '\0');
        for (int p = 0; p < Page_Count; ++p)
            image[static_cast<size_t>(p * Page_Size + c.cursor % Page_Size)] = static_cast<char>(p); // each row its own value
        ecu_.Set_Chip_Image(Ecu_Chip::Fuel, image);
        ecu_.Set_Range_Mode(c.mode);
        Send(std::string(1, static_cast<char>(97 + c.page)) + std::string(1, static_cast<char>(c.cursor)) + "U");
        // The page under the cursor, which supplies the value: page 4 with cursor 37 gives 4 + 1 =
        // 5, so rows 5, 7, 9 and 11 become 13.
        const int p0 = c.page + c.cursor / Page_Size;
        const uint8_t value = static_cast<uint8_t>(p0 + 8);
        for (int p = 0; p < Page_Count; ++p) {
            const bool stepped = std::find(c.stepped.begin(), c.stepped.end(), p) != c.stepped.end();
            EXPECT_EQ(Fuel(p, c.cursor % Page_Size), stepped ? value : p)
                << "mode " << c.mode << " page " << c.page << " cursor " << c.cursor << " row page " << p;
        }
    }
}

TEST_F(Test_Ecu_Commands, Range_Mode_Is_Ignored_Off_The_Fuel_Chip)
{
    ecu_.Set_Range_Mode('1');
    // W selects the aux chip before the page, cell and step letters that follow it in the same
    // string. On the fuel chip mode '1' would have stepped row 6 as well.
    Send("W" + std::string(1, static_cast<char>(97 + 4)) + std::string(1, static_cast<char>(5)) + "I");
    EXPECT_EQ(ecu_.Memory(Ecu_Chip::Aux, 4 * Page_Size + 5), 1);
    EXPECT_EQ(ecu_.Memory(Ecu_Chip::Aux, 6 * Page_Size + 5), 0);
    EXPECT_EQ(Fuel(4, 5), 0);
}

TEST_F(Test_Ecu_Commands, Cursor_Moves_Stay_On_The_Shown_Cells)
{
    struct Case {
        int start;
        char command;
        int expected;
    };
    // R and L stop at 63 and 0. K changes halves, adding 32 below 32 and taking 32 off otherwise.
    // Cell 64 can be set but is not shown: R and L both bring it to 63, and K to 32.
    const std::vector<Case> cases = {
        {10, 'R', 11}, {63, 'R', 63}, {64, 'R', 63}, {10, 'L', 9}, {0, 'L', 0},
        {64, 'L', 63}, {10, 'K', 42}, {42, 'K', 10}, {31, 'K', 63}, {32, 'K', 0}, {64, 'K', 32},
    };
    for (const Case& c : cases) {
        Send(std::string(1, static_cast<char>(c.start)) + c.command);
        EXPECT_EQ(ecu_.Cursor(), c.expected) << c.start << " " << c.command;
    }
}

TEST_F(Test_Ecu_Commands, Chip_Letters_Switch_Chips_And_Their_Memory)
{
    // A different value on each chip lets the first cell of a frame tell whose memory it shows.
    ecu_.Set_Cell(Ecu_Chip::Trig, 0, 0, 11);
    ecu_.Set_Cell(Ecu_Chip::Fuel, 0, 0, 33);
    ecu_.Set_Cell(Ecu_Chip::Aux, 0, 0, 44);
    // Set for the aux chip alone, so the frames of the other two must still carry 0 here.
    ecu_.Set_Live_Byte(Ecu_Chip::Aux, Frame_Byte::Gear_Or_Rate, 3);
    Send("a");
    const struct {
        char letter;
        int code;
        uint8_t cell;
    } cases[] = {{'X', Chip_Trig, 11}, {'W', Chip_Aux, 44}, {'Y', Chip_Fuel, 33}};
    // The order X, W, Y makes every letter a real change of chip, since the ECU starts on the fuel
    // chip.
    for (const auto& c : cases) {
        Send(std::string(1, c.letter));
        const std::string frame = port_.Frame_Where(
            [&](const std::string& f) { return Byte_At(f, Frame_Byte::Chip_Code) == c.code; }, 3000);
        ASSERT_FALSE(frame.empty()) << c.letter;
        EXPECT_EQ(Byte_At(frame, 0), c.cell);
        EXPECT_EQ(Byte_At(frame, Frame_Byte::Gear_Or_Rate), c.code == Chip_Aux ? 3 : 0);
    }
}

TEST_F(Test_Ecu_Commands, Range_Mode_Cycles_With_Q_And_N)
{
    // The modes do not wrap round: Q leads from '0' to '2' and leaves '1' and '2' alone, while N
    // goes down from '2' to '1' to '0' and stays there.
    const struct {
        char start;
        char command;
        char expected;
    } cases[] = {{'0', 'Q', '2'}, {'2', 'N', '1'}, {'1', 'N', '0'}, {'0', 'N', '0'}, {'2', 'Q', '2'}, {'1', 'Q', '1'}};
    for (const auto& c : cases) {
        ecu_.Set_Range_Mode(c.start);
        Send(std::string(1, c.command));
        EXPECT_EQ(ecu_.Range_Mode(), c.expected) << c.start << c.command;
        EXPECT_EQ(Byte_At(ecu_.Current_Frame(), Frame_Byte::Range_Mode), c.expected);
    }
}

TEST_F(Test_Ecu_Commands, Maps_Are_Stored_And_Loaded_Back)
{
    std::string first(Chip_Size, '\0');
    for (int i = 0; i < Chip_Size; ++i)
        first[static_cast<size_t>(i)] = static_cast<char>(i * 7);
    ecu_.Set_Chip_Image(Ecu_Chip::Fuel, first);
    EXPECT_FALSE(ecu_.Stored_Map(Ecu_Chip::Fuel, 1).has_value());
    Send("F"); // nothing stored yet: no change
    EXPECT_EQ(ecu_.Chip_Image(Ecu_Chip::Fuel), first);

    // A stores what F loads, and M stores what H loads. The image changes between the two stores,
    // so map 1 must still hold the first image after M, and F and H must each bring back their
    // own.
    Send("A");
    ecu_.Set_Chip_Image(Ecu_Chip::Fuel, std::string(Chip_Size, '\x05'));
    Send("M");
    ecu_.Set_Chip_Image(Ecu_Chip::Fuel, "");
    ASSERT_TRUE(ecu_.Stored_Map(Ecu_Chip::Fuel, 1).has_value());
    EXPECT_EQ(*ecu_.Stored_Map(Ecu_Chip::Fuel, 1), first);
    EXPECT_FALSE(ecu_.Stored_Map(Ecu_Chip::Aux, 1).has_value()) << "each chip keeps its own maps";

    Send("F");
    EXPECT_EQ(ecu_.Chip_Image(Ecu_Chip::Fuel), first);
    Send("H");
    EXPECT_EQ(ecu_.Chip_Image(Ecu_Chip::Fuel), std::string(Chip_Size, '\x05'));
}

TEST_F(Test_Ecu_Commands, Keep_And_Escape_Are_Counted_Unknown_Letters_Ignored)
{
    // Taken before the letters are sent, so that the comparison at the end shows any effect on the
    // page, cursor, mode or shown cells.
    const std::string before = ecu_.Current_Frame();
    Send("JJEZSVT\xC8"); // "Z", "S", "V", "T" and byte 200 mean nothing here
    EXPECT_EQ(ecu_.Keep_Config_Count(), 2);
    EXPECT_EQ(ecu_.Escape_Count(), 1);
    EXPECT_EQ(ecu_.Current_Frame(), before);
}

TEST_F(Test_Ecu_Commands, Lag_Delays_Commands_By_Whole_Frames)
{
    ecu_.Set_Lag_Frames(20);
    Send("e");
    // Send returns once the letter has arrived, not once it has acted, so the page is still the
    // old one. With a lag of 20 frames, waiting for 25 leaves a few to spare before page 4 ('e' is
    // 97 + 4) is expected.
    EXPECT_EQ(ecu_.Page(), 0);
    ASSERT_TRUE(ecu_.Wait_For_Frames(25, 3000));
    EXPECT_EQ(ecu_.Page(), 4);
    ecu_.Set_Lag_Frames(0);
    Send("f");
    EXPECT_EQ(ecu_.Page(), 5);
}

TEST_F(Test_Ecu_Commands, Commands_Sent_At_Another_Speed_Are_Garbled)
{
    port_.Set_Baud(57600);
    // Send succeeds even at the wrong speed, because the ECU records the bytes it receives; what
    // the test shows is that they do not act as commands. The same letter works once the speeds
    // agree.
    Send("e");
    EXPECT_EQ(ecu_.Page(), 0);
    port_.Set_Baud(230400);
    Send("e");
    EXPECT_EQ(ecu_.Page(), 4);
}

// Runs on the other kind of ECU, with the fixture's helpers unchanged.
class Test_Ecu_Single_Chip : public Test_Ecu_Commands {
protected:
    Test_Ecu_Single_Chip() : Test_Ecu_Commands(Ecu_Kind::Single_Chip) {}
};

TEST_F(Test_Ecu_Single_Chip, Chip_Letters_Change_Nothing_And_Range_Modes_Apply)
{
    Send("XW");
    EXPECT_EQ(ecu_.Chip_Code(), Chip_Single_A);
    ecu_.Set_Range_Mode('2');
    // Cell 0 is a zero byte, which the count-and-character constructor keeps; in a plain C string
    // it would end the text. Mode '2' then steps four rows, 0 to 6, and row 8 shows where it
    // stops.
    Send(std::string(1, static_cast<char>(97 + 0)) + std::string(1, static_cast<char>(0)) + "I");
    for (int p : {0, 2, 4, 6})
        EXPECT_EQ(Fuel(p, 0), 1) << p;
    EXPECT_EQ(Fuel(8, 0), 0);
    EXPECT_EQ(ecu_.Chip_Image(Ecu_Chip::Trig), ecu_.Chip_Image(Ecu_Chip::Fuel)) << "one chip only";
}

} // namespace
