// The simulator's command letters, one step at a time, as the next frame and
// the memory show them.
#include <climits>
#include <vector>

#include "sim_fixture.h"

// No command is stepped here, so this fixes the start state the other tests build on. The first 64
// bytes of the 86-byte frame are the cells of the shown block, in memory order.
TEST_F(Sim_Test, Start_Frame_Shows_Page_0_Cursor_0_Range_0)
{
    const std::string frame = sim.getPortStr();
    ASSERT_EQ(frame.size(), 86u);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(Range(), '0');
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Byte_At(frame, i), sim.getDataValue(i)) << "byte " << i;
}

TEST_F(Sim_Test, Value_Steps_Saturate_At_0_And_255)
{
    const struct {
        int start;
        const char* command;
        int result;
    } cases[] = {{24, "I", 25}, {24, "U", 32}, {24, "D", 23}, {24, "B", 16}, {255, "I", 255},
                 {250, "U", 255}, {254, "I", 255}, {0, "D", 0}, {5, "B", 0}, {1, "D", 0}, {8, "B", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(sim.setDataValue(0, static_cast<uint8_t>(c.start)));
        const std::string frame = Step(c.command);
        EXPECT_EQ(sim.getDataValue(0), c.result) << c.start << " " << c.command;
        EXPECT_EQ(Byte_At(frame, 0), c.result) << "frame after " << c.start << " " << c.command;
        EXPECT_EQ(sim.getDataValue(64), 24) << "the next block is untouched";
    }
}

TEST_F(Sim_Test, Commands_Between_Steps_Collapse_Into_The_Last)
{
    sim.PortSimIn("I");
    sim.PortSimIn("D");
    sim.SimControle();
    EXPECT_EQ(sim.getDataValue(0), 23);

    // The pending command is used up by the step.
    sim.SimControle();
    EXPECT_EQ(sim.getDataValue(0), 23);
}

TEST_F(Sim_Test, Cursor_Moves_Within_0_To_64)
{
    Step("L");
    EXPECT_EQ(Cursor(), 0);
    Cursor_To(64);
    Step("R");
    EXPECT_EQ(Cursor(), 64) << "64, one past the shown cells, is the bound";
    Step("L");
    EXPECT_EQ(Cursor(), 63);
}

TEST_F(Sim_Test, K_Moves_The_Cursor_To_The_Other_Half)
{
    // Cursors below 32 move up by 32, the others down by 32. The bound 64 counts as the upper half
    // and lands on 32, not on 0, so a second K from there does not return to 64.
    const struct {
        int from, to;
    } cases[] = {{10, 42}, {40, 8}, {64, 32}, {0, 32}, {31, 63}, {32, 0}, {63, 31}};
    for (const auto& c : cases) {
        Cursor_To(c.from);
        Step("K");
        EXPECT_EQ(Cursor(), c.to) << "from " << c.from;
    }
}

TEST_F(Sim_Test, Cursor_64_Steps_The_Byte_After_The_Shown_Block)
{
    // The index is the block's start plus 64: page 3 gives 192 + 64 = 256, page 26 gives 1664 + 64
    // = 1728. The configuration starts at 1984, so its cursor 64 reaches 2048, the last byte of
    // memory.
    const struct {
        const char* page_command;
        int index;
    } cases[] = {{"d", 256}, {"{", 1728}, {"C", 2048}};
    for (const auto& c : cases) {
        Step(c.page_command);
        Cursor_To(64);
        const int before = sim.getDataValue(c.index);
        Step("I");
        EXPECT_EQ(sim.getDataValue(c.index), before + 1) << "page " << c.page_command;
    }
}

TEST_F(Sim_Test, Page_Commands_Select_64_Byte_Blocks)
{
    // "c" on page 2 changes nothing; the cursor stays.
    Steps({"c", "R", "R"});
    const std::string before = sim.getPortStr();
    EXPECT_EQ(Step("c"), before);

    // From page 5, the cursor stays where it was.
    Step("f");
    // A cursor other than 0 is needed here, otherwise a page change that sent it home would look
    // the same as one that kept it.
    Cursor_To(40);
    std::string frame = Step("c");
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Cursor(), 40);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Byte_At(frame, i), sim.getDataValue(128 + i)) << "byte " << i;

    // From the configuration page the cursor goes home.
    Step("C");
    Cursor_To(40);
    Step("c");
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Cursor(), 0);

    // The page letter is 97 plus the page number, so page 26 is "{" (123), the character after
    // "z". Its block starts at 26 x 64 = 1664.
    frame = Step("{");
    EXPECT_EQ(Page(), 26);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Byte_At(frame, i), sim.getDataValue(1664 + i)) << "byte " << i;
}

TEST_F(Sim_Test, Page_Commands_Beyond_26_Are_Ignored)
{
    Steps({"e", "R", "R", "R"});
    const std::string before = sim.getPortStr();
    // The characters run from 124 to 161, past the end of ASCII, hence the cast to char. Comparing
    // whole frames shows that page, cursor and range all stay.
    for (int page = 27; page <= 64; ++page)
        EXPECT_EQ(Step(std::string(1, static_cast<char>(97 + page))), before) << "page " << page;
}

TEST_F(Sim_Test, C_Shows_The_Configuration_And_A_Second_C_Keeps_The_Cursor)
{
    // Starting from cursor 5 makes the jump home visible on the first C.
    Cursor_To(5);
    std::string frame = Step("C");
    EXPECT_EQ(Page(), 62);
    EXPECT_EQ(Cursor(), 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Byte_At(frame, i), sim.getDataValue(1984 + i)) << "byte " << i;

    Cursor_To(7);
    Step("C");
    EXPECT_EQ(Page(), 62);
    EXPECT_EQ(Cursor(), 7);

    // On the configuration page a range mode never spreads the step.
    Step("Q");
    // Mode "2" is on, yet only index 1991 may differ. The whole memory is compared, so a copy
    // written to any other block would fail the test.
    auto expected = Memory();
    expected[1984 + 7] = 1;
    Step("I");
    EXPECT_EQ(Memory(), expected);
}

TEST_F(Sim_Test, Q_And_N_Cycle_The_Range_Mode)
{
    // Q acts only from "0", where it gives "2"; in "2" and "1" it changes nothing. N steps down
    // from "2" to "1" to "0" and stays there. Getting from "1" back to "2" therefore takes N and
    // then Q.
    const struct {
        std::vector<std::string> commands;
        char range;
    } cases[] = {
        {{"Q"}, '2'},           {{"N"}, '0'},           {{"Q", "Q"}, '2'},           {{"Q", "N"}, '1'},
        {{"Q", "N", "Q"}, '1'}, {{"Q", "N", "N"}, '0'}, {{"Q", "N", "N", "N"}, '0'},
    };
    for (const auto& c : cases) {
        SetUp(); // a start brings the range mode back to "0"
        for (const auto& command : c.commands)
            Step(command);
        EXPECT_EQ(Range(), c.range) << "after " << c.commands.size() << " commands ending in " << c.commands.back();
    }
}

TEST_F(Sim_Test, Range_1_Writes_The_Cell_Of_Every_Map_Block)
{
    Steps({"f", "Q", "N"});
    ASSERT_EQ(Range(), '1');
    Cursor_To(3);
    // The shown cell gets a value of its own because the mode copies the result, not the step: 30
    // becomes 31, and 31 goes into all 27 blocks whatever they held. The 200s in block 27 would
    // give away a write one block too far.
    ASSERT_TRUE(sim.setDataValue(5 * 64 + 3, 30));
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(sim.setDataValue(27 * 64 + i, 200));

    Step("I");
    for (int block = 0; block <= 26; ++block)
        EXPECT_EQ(sim.getDataValue(64 * block + 3), 31) << "block " << block;
    EXPECT_EQ(sim.getDataValue(64 * 27 + 3), 200) << "block 27 lies beyond the maps";
    EXPECT_EQ(sim.getDataValue(5 * 64 + 2), 26) << "neighbour cell";
}

TEST_F(Sim_Test, Range_2_Writes_This_Block_And_Up_To_Three_After)
{
    // The last block is the page plus 3, but at most 26. Page 5 with cursor 40 writes indices 360,
    // 424, 488 and 552; page 25 has one block left after it, page 26 none.
    const struct {
        const char* page_command;
        int page;
        int last;
    } cases[] = {{"f", 5, 8}, {"z", 25, 26}, {"{", 26, 26}};
    for (const auto& c : cases) {
        SetUp();
        Steps({c.page_command, "Q"});
        Cursor_To(40);
        const auto before = Memory();
        Step("B");
        // The value comes from the shown page's cell alone; the blocks after it receive this same
        // number, not their own value less 8.
        const int value = before[static_cast<size_t>(64 * c.page + 40)] - 8;
        const auto after = Memory();
        for (int i = 0; i < Sim_Memory_Size; ++i) {
            const bool written = i % 64 == 40 && i / 64 >= c.page && i / 64 <= c.last;
            if (written)
                EXPECT_EQ(after[static_cast<size_t>(i)], value) << "page " << c.page << " index " << i;
            else
                EXPECT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)])
                    << "page " << c.page << " index " << i;
        }
    }
}

TEST_F(Sim_Test, Range_Modes_At_Cursor_64_Stay_Inside_Memory)
{
    // Mode "1" at cursor 64 reaches block 27's first byte, no further.
    Steps({"{", "Q", "N"});
    Cursor_To(64);
    const auto before = Memory();
    Step("I");
    const auto after = Memory();
    for (int i = 0; i < Sim_Memory_Size; ++i) {
        // With cursor 64, block b is written at 64 x b + 64, so blocks 0 to 26 give indices 64 to
        // 1728. Index 0 is left alone, and the copied value is the one at 1728, the byte the
        // cursor stands on from page 26.
        if (i % 64 == 0 && i >= 64 && i <= 1728)
            EXPECT_EQ(after[static_cast<size_t>(i)], before[1728] + 1) << "index " << i;
        else
            EXPECT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << "index " << i;
    }
}

TEST_F(Sim_Test, Other_Letters_And_Texts_Change_Nothing)
{
    // Page 4 and cursor 2 differ from the start state, so a command that reset either would change
    // the frame.
    Steps({"e", "R", "R"});
    // "II" shows that a text of two characters is not taken as its first letter.
    std::vector<std::string> commands = {"X", "Y", "W", "A", "M", "F", "H", "G", "S", "II", "", "T",
                                         std::string(1, '\0'), std::string(1, static_cast<char>(0xA1))};
    for (int cell = 0; cell <= 64; ++cell)
        commands.emplace_back(1, static_cast<char>(cell));

    const std::string frame = sim.getPortStr();
    const auto memory = Memory();
    for (const auto& command : commands) {
        EXPECT_EQ(Step(command), frame) << "command byte "
                                        << (command.empty() ? -1 : static_cast<uint8_t>(command[0]));
        EXPECT_EQ(Frame(Frame_Byte::Chip_Code), 1);
    }
    EXPECT_EQ(Memory(), memory);
    EXPECT_FALSE(sim.Is_Paused()) << "the cell command for cell 46 does not pause";
}

TEST_F(Sim_Test, Armed_Dot_Pauses_Until_Normal_Mode)
{
    int frames = 0;
    // The counter tells a step that raised a frame from one that did not, which the frame text
    // alone cannot show.
    QObject::connect(&sim, &cPortSim::PortSimDataSend, [&frames](const std::string&) { ++frames; });

    sim.Arm_Transfer_Pause();
    Step(".");
    EXPECT_EQ(frames, 1) << "the pausing step still raises its frame";
    EXPECT_TRUE(sim.Is_Paused());

    const std::string paused_frame = sim.getPortStr();
    // Paused steps run nothing, but the latest command stays pending: U is still there when normal
    // mode returns. Then 100 + 8 gives 108; a cursor still at 0 shows that R was dropped.
    Steps({"I", "R", "U"});
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(sim.getPortStr(), paused_frame);
    EXPECT_EQ(sim.getDataValue(0), 24);

    // The transfer moves bytes while paused.
    ASSERT_TRUE(sim.setDataValue(0, 100));

    sim.setModeOpperationNormal();
    sim.SimControle();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(sim.getDataValue(0), 108) << "only the last command, U, runs after the pause";
    EXPECT_EQ(Cursor(), 0);

    // The pause was used up: a later "." is a cell command again.
    Step(".");
    // An empty step raises a frame only when the simulator is not paused, so a count of 4 proves
    // that the "." before it did not pause.
    Step("");
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(sim.Is_Paused());
}

TEST_F(Sim_Test, Normal_Mode_Disarms_An_Unused_Pause)
{
    sim.Arm_Transfer_Pause();
    sim.setModeOpperationNormal();
    Step(".");
    EXPECT_FALSE(sim.Is_Paused());
}

TEST_F(Sim_Test, O_Pauses_Without_Arming)
{
    int frames = 0;
    QObject::connect(&sim, &cPortSim::PortSimDataSend, [&frames](const std::string&) { ++frames; });
    Step("O");
    EXPECT_EQ(frames, 1);
    // R arrives during the pause and raises no frame, but it is kept and moves the cursor to 1 on
    // the first step after normal mode.
    Step("R");
    EXPECT_EQ(frames, 1);
    sim.setModeOpperationNormal();
    sim.SimControle();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(Cursor(), 1);
}

TEST_F(Sim_Test, Out_Of_Range_Indices_Are_Refused)
{
    const auto memory = Memory();
    for (int index : {-1, 2049, 2050, 32767, -32768, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(sim.setDataValue(index, 77)) << index;
        // The flag starts as the opposite of the expected result, so the call must set it itself.
        // It is needed because a refused read returns 0, which a valid byte can hold too.
        bool ok = true;
        EXPECT_EQ(sim.getDataValue(index, &ok), 0) << index;
        EXPECT_FALSE(ok) << index;
    }
    EXPECT_EQ(Memory(), memory);

    bool ok = false;
    // Index 2048 is the highest one accepted, the byte that cursor 64 reaches on the configuration
    // page.
    EXPECT_TRUE(sim.setDataValue(2048, 77));
    EXPECT_EQ(sim.getDataValue(2048, &ok), 77);
    EXPECT_TRUE(ok);
}
