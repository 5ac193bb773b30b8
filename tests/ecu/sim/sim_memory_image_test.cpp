// The image the simulator starts from, read back through getDataValue and frames.
#include <vector>

#include "sim_fixture.h"

namespace {

// The helpers below write a block as runs of values instead of 64 literals. Row spells out values
// that differ, Repeat gives a flat stretch, and Join appends its parts in the order given, so a
// part's position decides its cells.
std::vector<int> Row(std::initializer_list<int> values) { return values; }

std::vector<int> Repeat(int value, int count) { return std::vector<int>(static_cast<size_t>(count), value); }

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// These are the last 23 of a block's 32 fuel values, 18 listed and 5 of 78. The three fuel rows
// differ only in the 9 values put before them.
const std::vector<int> Fuel_Tail = Join({Row({37, 40, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63, 65, 67, 69, 72,
                                              74, 76}),
                                         Repeat(78, 5)});

// Builds one of blocks 0 to 26: 32 fuel values, then 32 ignition values. Cell 32 of a block is
// therefore its first ignition value, and index 352 (block 5, cell 32) holds 111.
std::vector<int> Expected_Block(int k)
{
    std::vector<int> fuel;
    if (k == 0)
        fuel = Join({Row({24, 24, 24, 24, 24, 24, 26, 29, 33}), Fuel_Tail});
    else if (k <= 3)
        fuel = Join({Row({24, 24, 24, 24, 24, 24, 26, 29, 34}), Fuel_Tail});
    else
        fuel = Join({Row({22, 24, 26, 28, 28, 28, 28, 29, 34}), Fuel_Tail});

    std::vector<int> ignition;
    // Indexed by block number, so it may be read only where k is 3 or less. The other blocks take
    // their ignition values from the branches below.
    const int level[] = {155, 154, 157, 143};
    if (k <= 3)
        ignition = Join({Row({200, 194, 189, 183, 178, 172, 166, 161, 155, 155}), Repeat(level[k], 22)});
    else if (k == 4)
        ignition = Repeat(131, 32);
    else if (k <= 11)
        ignition = Repeat(111, 32);
    else if (k == 12)
        ignition = Repeat(63, 32);
    else
        ignition = Join({Repeat(63, 3), Repeat(111, 5), Repeat(63, 24)});
    return Join({fuel, ignition});
}

// Blocks 27 to 31 follow no pattern shared with the others and are written out. Each must come to
// 64 values, or later blocks shift; block 29, for example, is 49 zeros, 9 listed values and 6 of
// 255.
const std::vector<int> Table_Blocks[5] = {
    // 27
    Join({Row({7, 4, 82, 4, 128, 23, 29, 60, 2, 68, 6, 1, 120, 4, 85, 90, 37, 102, 89, 109, 30, 112, 113, 1,
               119, 121, 124, 128, 3, 133, 133, 134}),
          Row({4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21}), Repeat(22, 3), Repeat(23, 8),
          Repeat(24, 4), Row({0})}),
    // 28
    Join({Repeat(77, 32), Repeat(0, 32)}),
    // 29
    Join({Repeat(0, 49), Row({8, 20, 37, 89, 129, 158, 178, 220, 249}), Repeat(255, 6)}),
    // 30
    Join({Row({5, 9, 11, 17, 26}), Repeat(27, 11),
          Row({31, 39, 43, 56, 71, 83, 94, 105, 118, 131, 140, 151, 163, 172, 186, 201}),
          Row({38, 36, 33, 31, 27, 25, 21, 18, 15, 10, 7, 6, 3, 1}), Repeat(0, 18)}),
    // 31: the configuration
    Row({4, 4, 72, 2, 245, 37, 77, 0, 5, 1, 2, 1, 1, 3, 255, 0, 37, 1, 89, 16, 30, 1, 210, 1, 5, 21, 52, 64,
         2, 6, 91, 1, 255, 1, 1, 78, 1, 0, 0, 1, 1, 1, 1, 0, 8, 1, 1, 43, 0, 0, 0, 0, 13, 19, 25, 27, 29, 30,
         32, 32, 36, 38, 38, 40}),
};

std::vector<int> Expected_Image()
{
    // 27 computed blocks and 5 written ones, 64 values each, make 2048.
    std::vector<int> image;
    for (int k = 0; k <= 26; ++k) {
        const auto b = Expected_Block(k);
        image.insert(image.end(), b.begin(), b.end());
    }
    for (const auto& b : Table_Blocks)
        image.insert(image.end(), b.begin(), b.end());
    return image;
}

void Expect_Image(const cPortSim& sim)
{
    const auto image = Expected_Image();
    // The size is checked first because the loop indexes the vector without a bounds check. The
    // loop stops at the first wrong byte, since one shifted value would otherwise report nearly
    // every later index.
    ASSERT_EQ(image.size(), 2048u);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(sim.getDataValue(i), image[static_cast<size_t>(i)]) << "index " << i << " (block " << i / 64
                                                                      << ", cell " << i % 64 << ")";
}

} // namespace

TEST(Sim_Memory_Image, Named_Values_After_Construction_And_Start)
{
    // Samples at places where the pattern changes: 72 is block 1, cell 8, where 34 replaces block
    // 0's 33, and 1728 is 27 * 64, the first written block. Index 2048 lies one past the image and
    // reads 0.
    const struct {
        int index;
        int value;
    } cases[] = {{0, 24}, {5, 24}, {8, 33}, {72, 34}, {32, 200}, {40, 155}, {352, 111},
                 {1728, 7}, {1984, 4}, {2047, 40}, {2048, 0}};
    cPortSim sim;
    for (const auto& c : cases)
        EXPECT_EQ(sim.getDataValue(c.index), c.value) << "index " << c.index;
    sim.StartSimControle();
    sim.StopSimControle();
    for (const auto& c : cases)
        EXPECT_EQ(sim.getDataValue(c.index), c.value) << "index " << c.index << " after start";
}

TEST(Sim_Memory_Image, Every_Byte_Of_The_Image)
{
    cPortSim sim;
    Expect_Image(sim);
}

TEST(Sim_Memory_Image, Start_Restores_The_Image_But_Not_The_Byte_Beyond)
{
    cPortSim sim;
    sim.StartSimControle();
    sim.StopSimControle();
    // 99 differs from the image at all four indexes (24, 63, 7 and 40), so a start that skipped
    // any of them would fail the comparison.
    for (int i : {0, 1000, 1728, 2047})
        ASSERT_TRUE(sim.setDataValue(i, 99));
    // Index 2048 can be written too, but a start leaves it alone, as the last check shows.
    ASSERT_TRUE(sim.setDataValue(2048, 7));
    sim.PortSimIn("I"); // a value step is undone as well
    sim.SimControle();

    sim.StartSimControle();
    sim.StopSimControle();
    Expect_Image(sim);
    EXPECT_EQ(sim.getDataValue(2048), 7);
}

TEST_F(Sim_Test, Frame_Shows_Block_0_Then_The_Configuration)
{
    // An empty command changes nothing, so the frame shows the state the fixture left: page 0,
    // with block 0 in its first 64 bytes.
    std::string frame = Step("");
    const auto block0 = Expected_Block(0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Byte_At(frame, i), block0[static_cast<size_t>(i)]) << "byte " << i;

    frame = Step("C");
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Byte_At(frame, i), Table_Blocks[4][static_cast<size_t>(i)]) << "byte " << i;
}

TEST_F(Sim_Test, Frame_Constants_Hold_Whatever_The_Commands)
{
    const struct {
        int byte;
        int value;
    } constants[] = {{64, 0}, {66, 1}, {67, 1}, {68, 1}, {69, 1}, {70, 1}, {71, 0}, {72, 1}, {73, 1},
                     {74, 0}, {75, 1}, {77, 1}, {78, 1}, {79, 1}, {81, 1}, {82, 3}, {83, 0}, {84, 1},
                     {85, 'T'}};
    // One simulator runs the whole list, so each command acts on what the earlier ones left
    // behind. Bytes 65, 76 and 80 are not in the table and may change.
    for (const std::string command : {"", "R", "I", "Q", "d", "K", "U", "C", "B", "X", "Y", "W", "N", "{"}) {
        const std::string frame = Step(command);
        ASSERT_EQ(frame.size(), 86u);
        for (const auto& c : constants)
            EXPECT_EQ(Byte_At(frame, c.byte), c.value) << "byte " << c.byte << " after \"" << command << '"';
    }
}
