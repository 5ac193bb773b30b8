// Frame synchronisation on plain bytes: where frames start, whether a read
// is a frame, and the link's place in a stream that loses or gains a byte,
// whatever the live values are.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <optional>
#include <gtest/gtest.h>

#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/frame_sync.h"
#include "ecu/serial_link.h"
#include "support/frame_builder.h"
#include "support/manual_clock.h"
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
    // Behind a whole frame's end (its fields pass) the first whole frame is
    // handed on; behind noise, or behind a lone "T" that may be a cell of a
    // damaged frame, the next.
    const std::string behind_frame = Engine_Frame(9).substr(Frame_Length - 41) + run;
    const std::string behind_marker = std::string(40, 'x').append("T").append(run);
    const std::string behind_noise = std::string(41, 'x') + run;
    EXPECT_EQ(Frame_To_Hand_On(behind_frame, Frame_Rule{}, evidence), std::optional<size_t>(41));
    EXPECT_EQ(Frame_To_Hand_On(behind_marker, Frame_Rule{}, evidence), std::optional<size_t>(41 + Frame_Length));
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

TEST_F(Stream_Relock, AfterALostByteTheHuntTakesTheAlignmentThatShowsWhatTheProgramSaw)
{
    // A standing engine, nothing moving: a hot engine's water byte of 30 (the
    // fuel chip's code) before an air byte of 84, with an ignition cell of
    // "0" nine bytes earlier, makes a second alignment that passes every
    // field check. The cursor the program saw while the engine warmed up
    // decides.
    Frame_Builder builder;
    for (int c = 0; c < Frame_Cells; ++c)
        builder.Set_Cell(c, static_cast<uint8_t>(c < 32 ? 100 + c : c - 22));
    builder.Set_Cell(59, '0').Set_Water_Temp_Raw(40).Set_Air_Temp_Raw('T').Set_Range_Mode('0')
        .Set_Load_Site(3).Set_Chip_Code(Chip_Fuel);
    const std::string warming = builder.Text();
    const std::string frame = builder.Set_Water_Temp_Raw(Chip_Fuel).Text();
    std::string second = frame.substr(69) + frame.substr(0, 69);
    ASSERT_TRUE(Is_Frame(second, Frame_Rule{}));

    for (int lost : {0, 30, 70, 85}) {
        SCOPED_TRACE(lost);
        std::string stream;
        for (int k = 0; k < 24; ++k)
            stream += k < 3    ? warming
                      : k == 7 ? frame.substr(0, static_cast<size_t>(lost)) + frame.substr(static_cast<size_t>(lost) + 1)
                               : frame;
        Memory_End memory;
        memory.Feed(stream);
        Use_End(&memory);
        Know_Chip(Chip_Fuel);
        int taken_after_the_loss = 0;
        while (memory.Bytes_Waiting() >= 8 * Frame_Length) { // room for a window grown to six frames
            const std::string read = Read_Frame();
            if (read.empty())
                continue;
            if (read != warming) {
                ASSERT_EQ(read, frame);
            }
            if (Live_End().Bytes_Taken() > 8 * Frame_Length)
                ++taken_after_the_loss;
        }
        EXPECT_GE(taken_after_the_loss, 6);
        Use_End(nullptr);
    }
}

namespace {

// A stream built to look like frames at other alignments: a fuel page whose
// cells hold chip codes followed by 84 (a pair at every cell across the
// cases), live values drawn from what passes every field check there (the
// selected page and cursor, a range mode, small numbers) and moving from frame
// to frame as a running engine's do, and now and then lost, extra or a burst
// of bytes. The true frames are known by where they start.
struct Hostile_Stream {
    std::string Bytes;
    std::vector<size_t> Starts;       // where each frame begins in Bytes, damaged or not
    std::vector<std::string> Frames;  // the frame as the ECU sent it
    std::vector<bool> Damaged;        // the line lost or added bytes inside it
    std::vector<size_t> Aligned;      // where a damaged frame's read ends with it, in step with the next
    std::vector<size_t> Fault_Frames; // index of the first frame after each fault
    std::vector<std::string> Fault_Notes;
};

Hostile_Stream Make_Hostile_Stream(std::mt19937& random, uint8_t page, uint8_t cursor, int frames)
{
    const auto pick = [&random](std::initializer_list<uint8_t> values) {
        return *(values.begin() + random() % values.size());
    };
    // Chip codes followed by 84 at cells all over the page, every other cell
    // a value any field could hold, the selected page and cursor among them.
    Frame_Builder map;
    for (int c = 0; c < Frame_Cells; ++c) {
        if (c + 1 < Frame_Cells && random() % 3 == 0) {
            map.Set_Cell(c, Code_Like[random() % Code_Like.size()]).Set_Cell(c + 1, 'T');
            ++c;
            continue;
        }
        map.Set_Cell(c, random() % 4 == 0 ? pick({page, cursor, '0', '1', '2', Chip_Fuel})
                                          : static_cast<uint8_t>(random() % 65));
    }
    Hostile_Stream stream;
    for (int k = 0; k < frames; ++k) {
        Frame_Builder frame = map;
        for (int position = Frame_Byte::Load_Site; position < Frame_Byte::Chip_Code; ++position)
            if (position != Frame_Byte::Page_Echo && position != Frame_Byte::Range_Mode
                && position != Frame_Byte::Cursor_Cell)
                frame.Set_Byte(position, pick({page, cursor, '0', '1', '2', Chip_Fuel, 'T',
                                               static_cast<uint8_t>(random() % 65)}));
        frame.Set_Page_Echo(page).Set_Cursor_Cell(cursor).Set_Range_Mode('0').Set_Chip_Code(Chip_Fuel);
        std::string bytes = frame.Text();
        // The first frames are whole: the program has seen its page and cursor.
        if (k >= 4 && k + 4 < frames && random() % 6 == 0) {
            const int kind = static_cast<int>(random() % 3);
            std::string noise(1 + random() % (kind == 2 ? 200 : 3), '\0');
            for (char& c : noise)
                c = static_cast<char>(random()); // line noise: any byte
            const size_t at = random() % Frame_Length;
            if (kind == 0)
                bytes.erase(at, std::min(noise.size(), bytes.size() - at)); // lost bytes
            else
                bytes.insert(at, noise); // extra bytes, or a burst
            stream.Fault_Frames.push_back(static_cast<size_t>(k + 1));
            stream.Fault_Notes.push_back((kind == 0 ? "lost " : kind == 1 ? "extra " : "burst of ") + std::to_string(noise.size()) + " at " + std::to_string(at));
            // Bytes put before a frame leave it whole behind them.
            stream.Starts.push_back(stream.Bytes.size() + (kind != 0 && at == 0 ? noise.size() : 0));
            stream.Damaged.push_back(kind == 0 || at != 0);
        } else {
            stream.Starts.push_back(stream.Bytes.size());
            stream.Damaged.push_back(false);
        }
        stream.Frames.push_back(frame.Text());
        stream.Bytes += bytes;
        stream.Aligned.push_back(stream.Bytes.size() >= Frame_Length ? stream.Bytes.size() - Frame_Length : 0);
    }
    return stream;
}

// What the link knows of the frames: the fields a frame must show, and the
// cells of the page once it took a frame.
struct Known {
    Frame_Rule Rule;
    std::optional<std::string> Cells;
};

// Whether a read at another alignment than a frame's also passes between
// frames `from` and `to`: there the data alone cannot tell which is the frame,
// and the hunt waits for one alignment alone to hold (the watchdog decides).
bool Shifted_Read_Passes(const Hostile_Stream& stream, size_t from, size_t to, const Known& known)
{
    const size_t first = stream.Starts[from] >= Frame_Length ? stream.Starts[from] - Frame_Length : 0;
    const size_t last = stream.Starts[std::min(to, stream.Starts.size() - 1)];
    for (size_t at = first; at <= last && at + Frame_Length <= stream.Bytes.size(); ++at) {
        const bool true_read = std::find(stream.Starts.begin(), stream.Starts.end(), at) != stream.Starts.end()
                               || std::find(stream.Aligned.begin(), stream.Aligned.end(), at) != stream.Aligned.end();
        const std::string_view read = std::string_view(stream.Bytes).substr(at, Frame_Length);
        if (!true_read && Is_Frame(read, known.Rule) && (!known.Cells || read.substr(0, Frame_Cells) == *known.Cells))
            return true;
    }
    return false;
}

} // namespace

TEST_F(Stream_Relock, NoShiftedFrameIsEverTakenAndTheTrueOneIsBackWithinTwoFrames)
{
    // The link as the program runs it: the ECU identified on its fuel chip,
    // the page and the cursor selected a while ago, then a hostile stream.
    constexpr int Frame_Count = 60;
    Manual_Clock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    int cases = 0;
    int faults = 0;
    int undecided = 0;
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto page = static_cast<uint8_t>(random() % 64);
        const auto cursor = static_cast<uint8_t>(random() % 64);
        const Hostile_Stream stream = Make_Hostile_Stream(random, page, cursor, Frame_Count);
        Memory_End memory;
        Use_End(&memory);
        Know_Chip(Chip_Fuel);
        ASSERT_TRUE(Send_Command(Page_Command_Table[page]));
        ASSERT_TRUE(Send_Command(Cell_Command_Table[cursor]));
        clock.Advance_Ms(5000);
        memory.Feed(stream.Bytes);

        std::vector<size_t> taken; // frame indexes, in order
        while (memory.Bytes_Waiting() >= 8 * Frame_Length) {
            const std::string read = Read_Frame();
            if (read.empty())
                continue;
            const size_t start = static_cast<size_t>(Live_End().Bytes_Taken()) - Frame_Length;
            auto at = std::find(stream.Starts.begin(), stream.Starts.end(), start);
            if (at == stream.Starts.end()) {
                // A damaged frame may be read in step with the frames after it.
                const auto aligned = std::find(stream.Aligned.begin(), stream.Aligned.end(), start);
                const size_t k = static_cast<size_t>(aligned - stream.Aligned.begin());
                if (aligned != stream.Aligned.end() && stream.Damaged[k])
                    at = stream.Starts.begin() + static_cast<std::ptrdiff_t>(k);
            }
            ASSERT_NE(at, stream.Starts.end()) << "a read at stream offset " << start << " that is no frame was taken";
            const size_t k = static_cast<size_t>(at - stream.Starts.begin());
            // A frame the line damaged inside, read at its own place, passes
            // on what the line did to it (no frame carries a checksum); a
            // whole one must come as it was sent.
            if (!stream.Damaged[k]) {
                ASSERT_EQ(read, stream.Frames[k]) << "frame " << k << " was taken other than it was sent";
            }
            ASSERT_TRUE(taken.empty() || k > taken.back());
            taken.push_back(k);
        }
        // Knowing nothing but the chip, the link takes nothing while another
        // alignment passes alike (the watchdog decides).
        Known at_start;
        at_start.Rule.Chip_Codes.set(Chip_Fuel);
        if (taken.empty()) {
            ASSERT_TRUE(Shifted_Read_Passes(stream, 0, 4, at_start));
            ++undecided;
            Use_End(nullptr);
            Reset_Serial_Link();
            continue;
        }
        // What the link knows: the page, cursor and chip, and the cells once it took a frame.
        Known known = at_start;
        known.Rule.Pages.set(page);
        known.Rule.Cursors.set(cursor);
        known.Cells = stream.Frames[0].substr(0, Frame_Cells);
        // The clean start is taken from its first or second frame where no read at another alignment
        // passes under what the link knows there: the chip only, no frame having shown the page yet.
        if (!Shifted_Read_Passes(stream, 0, 4, at_start)) {
            EXPECT_LE(taken.front(), 1u);
        }
        for (size_t f = 0; f < stream.Fault_Frames.size(); ++f) {
            const size_t after = stream.Fault_Frames[f];
            // Judged where the frames around it are whole, the stream goes on past them, and no other
            // alignment passes alike near it.
            const bool isolated = (f + 1 == stream.Fault_Frames.size() || stream.Fault_Frames[f + 1] > after + 3)
                                  && (f == 0 || stream.Fault_Frames[f - 1] + 3 < after);
            if (!isolated || after + 3 >= static_cast<size_t>(Frame_Count) || after > taken.back()
                || Shifted_Read_Passes(stream, after - 1, after + 6, taken.front() < after ? known : at_start))
                continue;
            const auto next = std::lower_bound(taken.begin(), taken.end(), after);
            ASSERT_NE(next, taken.end());
            EXPECT_LE(*next, after + 2) << "the true frame came back " << *next - after << " frames after the fault: "
                                        << stream.Fault_Notes[f];
            ++faults;
        }
        Use_End(nullptr);
        Reset_Serial_Link();
        ++cases;
    }
    std::printf("[ frame sync property ] %d streams, %d faults judged, %d left to the watchdog from the start\n", cases,
                faults, undecided);
}
