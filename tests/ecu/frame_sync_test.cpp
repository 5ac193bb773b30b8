// Frame synchronisation on plain bytes: where frames start, whether a read
// is a frame, and the link's place in a stream that loses or gains a byte,
// whatever the live values are.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/frame_sync.h"
#include "ecu/serial_link.h"
#include "support/frame_builder.h"
#include "support/memory_end.h"
#include "support/program_fixture.h"

namespace {

using namespace Frame_Sync;

// The chip codes of the model table: a live value or a cell holding one of
// them just before a byte of 84 makes a read that ends there look like a frame.
const std::vector<uint8_t> Code_Like = {2, 3, 4, 5, 6, 7, 17, 22, 23, 24, 25, 26, 10, 30, 40, 50, 60};

bool Fixed_Field(int position)
{
    return position == Frame_Byte::Page_Echo || position == Frame_Byte::Range_Mode
           || position == Frame_Byte::Cursor_Cell || position >= Frame_Byte::Chip_Code;
}

// A warm, idling engine on the fuel chip, page 0: fuel cells of 100-131,
// ignition cells of 10-41; the engine speed's low byte and the manifold
// pressure move from frame to frame. None of its bytes is 48-50 or 84 but
// the range mode's and the end marker's.
std::string Engine_Frame(int k, int pair_at = -1, uint8_t code = 0)
{
    Frame_Builder f;
    for (int c = 0; c < 32; ++c)
        f.Set_Cell(c, static_cast<uint8_t>(100 + c)).Set_Cell(32 + c, static_cast<uint8_t>(10 + c));
    f.Set_Load_Site(12).Set_Rpm_Period_Hi(5).Set_Water_Temp_Raw(90).Set_Air_Temp_Raw(110).Set_Tps_Raw(20)
        .Set_Battery_Raw(210).Set_Lambda_Raw(25).Set_Ignition_Raw(60).Set_Range_Mode('0')
        .Set_Rpm_Period_Lo(static_cast<uint8_t>(100 + 3 * k)).Set_Injection_Count(41)
        .Set_Map_Raw(static_cast<uint8_t>(70 + k)).Set_Inj_Multiplier(3).Set_Chip_Code(Chip_Fuel);
    if (pair_at >= 0)
        f.Set_Byte(pair_at, code).Set_Byte(pair_at + 1, 'T');
    return f.Text();
}

std::string Engine_Stream(int frames, int pair_at, uint8_t code)
{
    std::string bytes;
    for (int k = 0; k < frames; ++k)
        bytes += Engine_Frame(k, pair_at, code);
    return bytes;
}

// The positions a chip-code-like byte and an 84 can take together without
// overwriting the frame's own fixed fields.
std::vector<int> Pair_Positions()
{
    std::vector<int> positions;
    for (int p = 0; p + 1 < Frame_Length; ++p)
        if (!Fixed_Field(p) && !Fixed_Field(p + 1))
            positions.push_back(p);
    return positions;
}

} // namespace

TEST(Frame_Sync, AReadIsAFrameOnlyWhenEveryFieldAgrees)
{
    const std::string good = Engine_Frame(0);
    Frame_Rule any;
    Frame_Rule fuel;
    fuel.Chip_Codes.set(Chip_Fuel);
    struct Case {
        const char* Name;
        int Position;
        uint8_t Value;
        bool Frame;
    };
    const Case cases[] = {
        {"as sent", -1, 0, true},
        {"end marker missing", 85, 'U', false},
        {"page 64", 65, 64, true},
        {"page 65", 65, 65, false},
        {"cursor 64", 80, 64, true},
        {"cursor 200", 80, 200, false},
        {"range mode 3", 76, '3', false},
        {"chip code T", 84, 'T', false},
        {"trig chip without a range mode", -2, 0, true},
    };
    for (const Case& c : cases) {
        std::string read = good;
        if (c.Position >= 0)
            read[static_cast<size_t>(c.Position)] = static_cast<char>(c.Value);
        if (c.Position == -2) {
            read[Frame_Byte::Chip_Code] = static_cast<char>(Chip_Trig);
            read[Frame_Byte::Range_Mode] = static_cast<char>(200);
        }
        EXPECT_EQ(Is_Frame(read, any), c.Frame) << c.Name;
    }
    // A chip the rule does not allow, and a read of the wrong length.
    std::string aux = good;
    aux[Frame_Byte::Chip_Code] = static_cast<char>(Chip_Aux);
    EXPECT_TRUE(Is_Frame(aux, any));
    EXPECT_FALSE(Is_Frame(aux, fuel));
    EXPECT_FALSE(Is_Frame(good.substr(1), any));
}

TEST(Frame_Sync, IdentificationFindsTheTrueFrameWhateverByteComesBeforeAn84)
{
    // Every chip-code-like byte before an 84 at every free position, the
    // window starting anywhere: the alignment found is the true one.
    const Evidence identifying{Long_Frame, 3, true};
    const size_t window = Window_Needed(identifying);
    for (int p : Pair_Positions()) {
        for (uint8_t code : Code_Like) {
            const std::string stream = Engine_Stream(6, p, code);
            for (size_t start : {size_t{0}, size_t{1}, static_cast<size_t>(p + 2), size_t{85}}) {
                const std::optional<size_t> found =
                    Find_Frame_Start(std::string_view(stream).substr(start, window), Frame_Rule{}, identifying);
                ASSERT_TRUE(found) << "pair at " << p << " code " << int(code) << " window from " << start;
                ASSERT_EQ(*found, (Long_Frame - start % Long_Frame) % Long_Frame)
                    << "pair at " << p << " code " << int(code) << " window from " << start;
            }
        }
    }
}

TEST(Frame_Sync, NoiseAndStreamsOfNothingButTAreNoFrames)
{
    std::string noise;
    uint32_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(state >> 24));
    }
    const Evidence identifying{Long_Frame, 3, true};
    const Evidence variant{Short_Frame, 5, true};
    for (size_t start = 0; start + Window_Needed(identifying) <= noise.size(); start += 50) {
        const std::string_view window = std::string_view(noise).substr(start, Window_Needed(identifying));
        EXPECT_FALSE(Find_Frame_Start(window, Frame_Rule{}, identifying)) << start;
        EXPECT_FALSE(Find_Frame_Start(window, Frame_Rule{}, variant)) << start;
    }
    const std::string all_t(400, 'T');
    EXPECT_FALSE(Find_Frame_Start(all_t, Frame_Rule{}, identifying));
    EXPECT_FALSE(Find_Frame_Start(all_t, Frame_Rule{}, variant));
}

TEST(Frame_Sync, TheFrameHandedOnFollowsAWholeFrame)
{
    const Evidence evidence{Long_Frame, 2, false};
    const std::string run = Engine_Stream(4, -1, 0);
    // From its very start the first frame may have lost a byte: the second is handed on.
    EXPECT_EQ(Frame_To_Hand_On(run, Frame_Rule{}, evidence), std::optional<size_t>(Frame_Length));
    // Behind a frame's end marker the first whole frame is handed on; behind noise, the next.
    const std::string behind_marker = std::string(40, 'x') + "T" + run;
    const std::string behind_noise = std::string(41, 'x') + run;
    EXPECT_EQ(Frame_To_Hand_On(behind_marker, Frame_Rule{}, evidence), std::optional<size_t>(41));
    EXPECT_EQ(Frame_To_Hand_On(behind_noise, Frame_Rule{}, evidence), std::optional<size_t>(41 + Frame_Length));
}

namespace {

class Stream_Relock : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset_Serial_Link();
        Connection = Connection_Info{};
    }
    void TearDown() override
    {
        Use_End(nullptr);
        Reset_Serial_Link();
        Connection = Connection_Info{};
    }
};

// The index of the frame this read is, or -1 when it is none of them.
int Which_Frame(const std::string& read, const std::vector<std::string>& frames)
{
    for (size_t k = 0; k < frames.size(); ++k)
        if (frames[k] == read)
            return static_cast<int>(k);
    return -1;
}

} // namespace

TEST_F(Stream_Relock, ALostOrAddedByteCostsAtMostTwoFramesAndNoShiftedFrameIsTaken)
{
    struct Damage {
        const char* Name;
        int Position; // in frame 4; -1: none
        bool Lost;    // else one byte more
    };
    const Damage damages[] = {{"none", -1, false},          {"first byte lost", 0, true}, {"middle byte lost", 40, true},
                              {"chip code lost", 84, true}, {"byte before the frame", 0, false},
                              {"byte in the middle", 40, false}, {"byte after the end marker", 86, false}};
    constexpr int Frame_Count = 10;
    for (int p : Pair_Positions()) {
        for (uint8_t code : {uint8_t{5}, uint8_t{10}, uint8_t{30}, uint8_t{40}, uint8_t{60}}) {
            std::vector<std::string> frames;
            std::string stream;
            for (int k = 0; k < Frame_Count; ++k)
                frames.push_back(Engine_Frame(k, p, code));
            for (const Damage& damage : damages) {
                SCOPED_TRACE(testing::Message() << "pair at " << p << " code " << int(code) << ", " << damage.Name);
                stream.clear();
                for (int k = 0; k < Frame_Count; ++k) {
                    std::string bytes = frames[static_cast<size_t>(k)];
                    if (k == 4 && damage.Position >= 0) {
                        if (damage.Lost)
                            bytes.erase(static_cast<size_t>(damage.Position), 1);
                        else
                            bytes.insert(static_cast<size_t>(std::min(damage.Position, Frame_Length)), 1, '\x55');
                    }
                    stream += bytes;
                }
                Memory_End memory;
                memory.Feed(stream);
                Use_End(&memory);
                ASSERT_EQ(Identify_ECU(), 0);
                ASSERT_EQ(Connection.Chip_Family, Chip_Fuel);

                std::vector<int> seen;
                while (memory.Bytes_Waiting() >= 4 * Frame_Length) {
                    const std::string read = Read_Frame();
                    const int k = Which_Frame(read, frames);
                    ASSERT_GE(k, 0) << "a read that is no frame was taken";
                    ASSERT_TRUE(seen.empty() || k > seen.back()) << "frame " << k << " after " << seen.back();
                    seen.push_back(k);
                }
                ASSERT_FALSE(seen.empty());
                const int missed = seen.back() - seen.front() + 1 - static_cast<int>(seen.size());
                EXPECT_LE(missed, damage.Position >= 0 ? 2 : 0);
                Use_End(nullptr);
                Connection = Connection_Info{};
            }
        }
    }
}

TEST_F(Stream_Relock, AfterALostByteTheHuntKeepsToTheNearestAlignment)
{
    // A standing engine, nothing moving: a hot engine's water byte of 30 (the
    // fuel chip's code) before an air byte of 84, with an ignition cell of
    // "0" nine bytes earlier, makes a second alignment that passes every
    // check. Where frames stood before decides.
    Frame_Builder builder;
    for (int c = 0; c < Frame_Cells; ++c)
        builder.Set_Cell(c, static_cast<uint8_t>(c < 32 ? 100 + c : c - 22));
    builder.Set_Cell(59, '0').Set_Water_Temp_Raw(Chip_Fuel).Set_Air_Temp_Raw('T').Set_Range_Mode('0')
        .Set_Load_Site(3).Set_Chip_Code(Chip_Fuel);
    const std::string frame = builder.Text();
    std::string second = frame.substr(69) + frame.substr(0, 69);
    ASSERT_TRUE(Is_Frame(second, Frame_Rule{}));

    for (int lost : {0, 30, 70, 85}) {
        SCOPED_TRACE(lost);
        std::string stream;
        for (int k = 0; k < 12; ++k)
            stream += k == 5 ? frame.substr(0, static_cast<size_t>(lost)) + frame.substr(static_cast<size_t>(lost) + 1)
                             : frame;
        Memory_End memory;
        memory.Feed(stream);
        Use_End(&memory);
        Know_Chip(Chip_Fuel);
        while (memory.Bytes_Waiting() >= 4 * Frame_Length)
            ASSERT_EQ(Read_Frame(), frame);
        Use_End(nullptr);
    }
}
