// The record of what the program last selected, on plain values; and the
// serial link keeping it from the commands it sends and the frames it takes.
#include <algorithm>
#include <string>
#include <gtest/gtest.h>

#include "ecu/ecu_commands.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_port.h"
#include "ecu/selection.h"
#include "ecu/serial_link.h"
#include "support/frame_builder.h"
#include "support/serial_fixture.h"

namespace {

std::string Frame_Of(uint8_t chip, uint8_t page)
{
    return Frame_Builder().Set_Chip_Code(chip).Set_Page_Echo(page).Set_Range_Mode('0').Text();
}

std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

} // namespace

TEST(Selection_Record, CommandsAreKnownByWhatTheySelect)
{
    EXPECT_EQ(Chip_Of_Command("X"), Chip_Trig);
    EXPECT_EQ(Chip_Of_Command("Y"), Chip_Fuel);
    EXPECT_EQ(Chip_Of_Command("W"), Chip_Aux);
    EXPECT_EQ(Page_Of_Command("C"), 62);
    EXPECT_EQ(Page_Of_Command(Byte(97)), 0);
    EXPECT_EQ(Page_Of_Command(Byte(161)), 64);
    // Steps, cursor moves and the letters of the transfers select nothing.
    for (const std::string& other : {std::string("I"), std::string("U"), std::string("Q"), std::string("O"),
                                     Byte(0), Byte(64), Byte(96), Byte(162), std::string("YC")}) {
        EXPECT_EQ(Chip_Of_Command(other), 0) << other;
        EXPECT_EQ(Page_Of_Command(other), -1) << other;
    }
    Selection_Record record;
    Note_Selecting_Command(record, "I", 10);
    Note_Selecting_Command(record, Byte(0), 10);
    EXPECT_FALSE(record.Chip.Sent);
    EXPECT_FALSE(record.Page.Sent);
}

TEST(Selection_Record, OnlyAFrameEndingAfterTheNewestCommandJudges)
{
    Selection_Record record;
    Note_Frame_Taken(record, Frame_Of(Chip_Fuel, 0), 86);
    EXPECT_EQ(Judge_Shown(record, Chip_Fuel, 0), Shown_Verdict::Confirmed); // nothing selected yet: the frame says
    Note_Selecting_Command(record, "W", 100);
    Note_Selecting_Command(record, Byte(97 + 33), 120);
    Note_Frame_Taken(record, std::string(51, 'T'), 400); // no frame: ignored
    EXPECT_EQ(record.Frame_End, 86u);

    struct Row {
        uint8_t Frame_Chip;
        uint8_t Frame_Page;
        uint64_t Frame_End;
        bool Confirmed;
        Shown_Verdict Aux_33;  // a window that shows aux page 33
        Shown_Verdict Fuel_0;  // one that shows fuel page 0
        Shown_Verdict Aux_0;   // one that shows aux page 0
    };
    const Row rows[] = {
        // Ended before or at the page command's mark: on its way before it.
        {Chip_Aux, 33, 120, false, Shown_Verdict::Waiting, Shown_Verdict::Disagrees, Shown_Verdict::Disagrees},
        {Chip_Fuel, 0, 119, false, Shown_Verdict::Waiting, Shown_Verdict::Disagrees, Shown_Verdict::Disagrees},
        // After both marks.
        {Chip_Aux, 33, 121, true, Shown_Verdict::Confirmed, Shown_Verdict::Disagrees, Shown_Verdict::Disagrees},
        // The ECU did not take the page command: the frame, not the
        // selection, says where it stands.
        {Chip_Aux, 0, 300, false, Shown_Verdict::Disagrees, Shown_Verdict::Disagrees, Shown_Verdict::Confirmed},
        {Chip_Fuel, 33, 300, false, Shown_Verdict::Disagrees, Shown_Verdict::Disagrees, Shown_Verdict::Disagrees},
    };
    for (const Row& row : rows) {
        Note_Frame_Taken(record, Frame_Of(row.Frame_Chip, row.Frame_Page), row.Frame_End);
        const std::string where = std::to_string(row.Frame_Chip) + "/" + std::to_string(row.Frame_Page) + " ending at "
                                  + std::to_string(row.Frame_End);
        EXPECT_EQ(Selection_Confirmed(record), row.Confirmed) << where;
        EXPECT_EQ(Judge_Shown(record, Chip_Aux, 33), row.Aux_33) << where;
        EXPECT_EQ(Judge_Shown(record, Chip_Fuel, 0), row.Fuel_0) << where;
        EXPECT_EQ(Judge_Shown(record, Chip_Aux, 0), row.Aux_0) << where;
    }
}

TEST(Selection_Record, TheFuelChipOfAnyModelShowsTheFuelChip)
{
    // "Y" selects the fuel chip; a single-chip ECU shows its own code.
    Selection_Record record;
    Note_Selecting_Command(record, "Y", 10);
    Note_Selecting_Command(record, "C", 10);
    for (const uint8_t code : {Chip_Fuel, Chip_Single_A, Chip_Single_B}) {
        Note_Frame_Taken(record, Frame_Of(code, 62), 200);
        EXPECT_TRUE(Selection_Confirmed(record)) << int(code);
        EXPECT_EQ(Judge_Shown(record, code, 62), Shown_Verdict::Confirmed) << int(code);
        EXPECT_EQ(Judge_Shown(record, Chip_Trig, 62), Shown_Verdict::Disagrees) << int(code);
    }
}

// Over the line: the marks are the stream's own positions, so a frame that
// waited unread while a command went out never confirms it.
class Selection_Link_Test : public Serial_Fixture {};

TEST_F(Selection_Link_Test, FramesThatWaitedWhileACommandWentOutDoNotConfirmIt)
{
    // A freshly started ECU may be slow to stream on a busy machine: a hunt
    // that finds no frame in its look at the line is tried again.
    std::string first;
    for (int tries = 0; first.empty() && tries < 20; ++tries)
        first = Get_Frame();
    ASSERT_EQ(first.size(), 86u);
    // Two frames of page 0 wait unread, wholly in the stream, as the command goes out.
    for (int waits = 0; Live_End().Bytes_Waiting() < 2 * 86 && waits < 200; ++waits)
        Live_End().Wait_For_Input(20);
    ASSERT_GE(Live_End().Bytes_Waiting(), 2 * 86);
    Send_Command(Page_Command_Table[20]);
    ASSERT_TRUE(ecu.Wait_For_Received(Page_Command_Table[20], 2000));
    const Selection_Record& record = Live_Selection();
    EXPECT_EQ(record.Page.Value, 20);
    EXPECT_EQ(Judge_Shown(record, Chip_Fuel, 20), Shown_Verdict::Waiting);
    // They were on their way before the command: they neither confirm nor
    // gainsay it. (A frame that was still on the wire at the mark ends after
    // it, so it may gainsay it; the frames after it confirm.)
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Read_Frame().size(), 86u);
        EXPECT_EQ(record.Frame_Page, 0);
        EXPECT_EQ(Judge_Shown(record, Chip_Fuel, 20), Shown_Verdict::Waiting) << "frame " << i;
    }
    for (int frames = 0; frames < 40 && Judge_Shown(record, Chip_Fuel, 20) != Shown_Verdict::Confirmed; ++frames)
        ASSERT_EQ(Read_Frame().size(), 86u);
    EXPECT_EQ(Judge_Shown(record, Chip_Fuel, 20), Shown_Verdict::Confirmed);
    EXPECT_EQ(record.Frame_Page, 20);
    // A chip command that the ECU ignores is gainsaid by the next frames.
    ecu.Ignore_Command('W');
    Send_Command("W");
    Send_Command(Page_Command_Table[20]);
    for (int i = 0; i < 40 && Judge_Shown(record, Chip_Aux, 20) == Shown_Verdict::Waiting; ++i)
        ASSERT_EQ(Read_Frame().size(), 86u);
    EXPECT_EQ(Judge_Shown(record, Chip_Aux, 20), Shown_Verdict::Disagrees);
    EXPECT_FALSE(Selection_Confirmed(record));
}

TEST(Selection_Record, TheSameSelectionGoesOutAgainOnlyAfterItsGap)
{
    Selection_Record record;
    Note_Selecting_Command(record, Byte(97 + 20), 1000);
    struct Row {
        uint8_t Page;
        uint64_t Frame_End; // 0: no frame yet
        bool Due;
    };
    const Row rows[] = {
        {5, 0, true},                                // another page: at once
        {20, 0, false},                              // the same, no frame yet
        {20, 1000 + 86, false},                      // the frame right after it
        {20, 1000 + Reselect_Gap_Bytes, false},      // still within its gap
        {20, 1000 + Reselect_Gap_Bytes + 1, true},   // past it, and still not shown
    };
    for (const Row& row : rows) {
        if (row.Frame_End)
            Note_Frame_Taken(record, Frame_Of(Chip_Fuel, 0), row.Frame_End);
        EXPECT_EQ(Reselect_Due(record, record.Page, row.Page), row.Due) << int(row.Page) << " " << row.Frame_End;
    }
    EXPECT_TRUE(Reselect_Due(Selection_Record{}, Selected_Item{}, Chip_Fuel)); // nothing selected yet
}

// A window keeping its page on an ECU that shows each command frames late
// sends its page once per gap, not once per frame, until a frame shows it.
TEST_F(Selection_Link_Test, ALaggingEcuIsNotFloodedWithTheSamePageCommand)
{
    struct Row {
        int Lag;
        int Most_Commands;
    };
    const Row rows[] = {{0, 1}, {6, 1}, {25, 3}};
    int page = 20;
    for (const Row& row : rows) {
        ecu.Set_Lag_Frames(row.Lag);
        ecu.Clear_Received();
        Shown_Place place;
        place.Chip = Chip_Fuel;
        place.Page = page;
        int frames = 0;
        while (!Confirm_Place(place) && frames < 80) {
            ASSERT_EQ(Read_Frame().size(), 86u);
            ++frames;
        }
        EXPECT_TRUE(Confirm_Place(place)) << "lag " << row.Lag;
        const std::string sent = ecu.Received();
        const auto commands = std::count(sent.begin(), sent.end(), Page_Command_Table[static_cast<size_t>(page)][0]);
        EXPECT_GE(commands, 1) << "lag " << row.Lag;
        EXPECT_LE(commands, row.Most_Commands) << "lag " << row.Lag << " after " << frames << " frames";
        page += 5;
    }
}
