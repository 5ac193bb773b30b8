// The whole program on a bad line: noise, lost and extra bytes, bursts and
// frames whose data looks like frame ends, an ECU that hangs up mid-frame or
// mid-ramp, and one that answers slowly. Whatever the line does, the ECU's
// memory changes only as the user asks, no box appears where nothing went
// wrong, and the program finds the ECU again by itself.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "map_screens/tuner_ramp_fixture.h"

namespace {

class Hostile_Line_Test : public Tuner_Ramp_Fixture {
protected:
    using Disturbance = std::function<void(Test_Ecu&, std::mt19937&, int frame)>;

    // Serves the program while the ECU puts up to `frames` frames on the
    // line, doing `disturb` to the line before each. A program that lost the
    // connection meanwhile stops the frames; the time limit then ends it.
    // True when the connection held all along.
    static bool Disturb(Test_Ecu& ecu, int frames, const Disturbance& disturb, uint32_t seed = 1)
    {
        std::mt19937 random(seed);
        int64_t seen = ecu.Frames_Sent();
        int done = 0;
        bool held = true;
        Run_Until(
            [&] {
                held = held && Connection.Connection_State == State_Connected;
                if (ecu.Frames_Sent() != seen) {
                    seen = ecu.Frames_Sent();
                    disturb(ecu, random, done++);
                }
                return done >= frames;
            },
            3000 + 50 * frames);
        return held && Connection.Connection_State == State_Connected;
    }

    static std::string Random_Bytes(std::mt19937& random, size_t count)
    {
        std::string bytes(count, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        return bytes;
    }

    // Connected again, the tuning screen up and showing the ECU's own frame.
    void Expect_Back_On_Line(Test_Ecu& ecu)
    {
        ASSERT_TRUE(Connected(30000)) << Panel_Text(1).toStdString();
        ASSERT_TRUE(Run_Until([] { return Tuner().Is_Loaded() && Tuner().Display_On; }, 5000));
        ASSERT_NO_FATAL_FAILURE(Wait_For_Frame(ecu));
    }

    // One step of a cell by the user moves exactly that cell by one.
    void Expect_A_Step_Lands_Exactly(Test_Ecu& ecu)
    {
        const std::vector<std::string> before = Images(ecu);
        const int address = 5 * 32 + 9;
        const int value = ecu.Memory(Ecu_Chip::Fuel, address);
        ASSERT_NO_FATAL_FAILURE(Show(ecu, 5, 9));
        Press(Qt::Key_Up);
        ASSERT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, address) != value; }, 3000));
        Run_Frames(ecu, 5);
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, address), value + 1);
        std::vector<std::string> expected = before;
        expected[1][static_cast<size_t>(address)] = static_cast<char>(value + 1);
        EXPECT_EQ(Changes(expected, Images(ecu)), "");
    }

    // Frames whose own bytes look like frame ends: cells of "T" after chip
    // codes on the page shown, and live values that put a chip code before
    // an 84 ("T").
    static void Load_Frame_End_Lookalikes(Test_Ecu& ecu)
    {
        for (int cell = 0; cell < 32; cell += 2) {
            ecu.Set_Cell(Ecu_Chip::Fuel, 2, cell, 30);
            ecu.Set_Cell(Ecu_Chip::Fuel, 2, cell + 1, 'T');
        }
        const std::pair<int, int> lookalikes[] = {{66, 30}, {67, 'T'}, {72, 10}, {73, 'T'}, {82, 30}, {83, 'T'}};
        for (const auto& [position, value] : lookalikes)
            ASSERT_TRUE(ecu.Set_Live_Byte(position, static_cast<uint8_t>(value)));
    }
};

} // namespace

TEST_F(Hostile_Line_Test, NoDisturbanceOfTheLineChangesTheEcusMemory)
{
    const struct {
        const char* Name;
        Disturbance Disturb;
    } cases[] = {
        {"noise of every byte value", [](Test_Ecu& e, std::mt19937& r, int) { e.Insert_Before_Next_Frame(Random_Bytes(r, 1 + r() % 40)); }},
        {"chip codes before a T", [](Test_Ecu& e, std::mt19937& r, int) {
             const char* tails[] = {"\x1eT", "\x0aT", "\x1eT\x1eT", "\x32T", "\x3cT\x1e"};
             e.Insert_Before_Next_Frame(Random_Bytes(r, r() % 30) + tails[r() % 5]);
         }},
        {"lost bytes", [](Test_Ecu& e, std::mt19937& r, int) { e.Drop_Next_Bytes(1 + static_cast<int>(r() % 3)); }},
        {"one extra byte", [](Test_Ecu& e, std::mt19937& r, int) { e.Insert_Before_Next_Frame(Random_Bytes(r, 1)); }},
        {"lost and extra bytes by turns", [](Test_Ecu& e, std::mt19937& r, int frame) {
             if (frame % 2)
                 e.Drop_Next_Bytes(1 + static_cast<int>(r() % 85));
             else
                 e.Insert_Before_Next_Frame(Random_Bytes(r, 1 + r() % 85));
         }},
        {"bursts", [](Test_Ecu& e, std::mt19937& r, int frame) {
             if (frame % 8 == 0)
                 e.Insert_Before_Next_Frame(Random_Bytes(r, 600));
         }},
        {"runs of nothing but T", [](Test_Ecu& e, std::mt19937&, int frame) {
             if (frame % 10 == 0)
                 e.Insert_Before_Next_Frame(std::string(400, 'T'));
         }},
    };
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Load_Frame_End_Lookalikes(ecu));
    ASSERT_NO_FATAL_FAILURE(Connect(ecu));
    ASSERT_NO_FATAL_FAILURE(Show(ecu, 2, 5));
    uint32_t seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> before = Images(ecu);
        const uint64_t resyncs = Serial.Resync_Count;
        // Frames keep coming among the damage: the connection holds.
        EXPECT_TRUE(Disturb(ecu, 60, c.Disturb, ++seed));
        ASSERT_NO_FATAL_FAILURE(Expect_Back_On_Line(ecu));
        EXPECT_GT(Serial.Resync_Count, resyncs); // the disturbance did reach the frame hunt
        EXPECT_EQ(Changes(before, Images(ecu)), "");
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        ASSERT_NO_FATAL_FAILURE(Expect_A_Step_Lands_Exactly(ecu));
        ASSERT_NO_FATAL_FAILURE(Show(ecu, 2, 5));
    }
}

TEST_F(Hostile_Line_Test, ASetupReadOnANoisyLineRepairsNothing)
{
    // The setup read writes repairs back to an ECU whose configuration looks
    // damaged: a frame taken at a wrong alignment must never look so.
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        Test_Ecu ecu;
        Set_Up_Engine(ecu);
        ASSERT_NO_FATAL_FAILURE(Load_Frame_End_Lookalikes(ecu));
        const std::vector<std::string> before = Images(ecu);
        Start_Program({{1, ecu.Slave_Path()}});
        Disturb(
            ecu, 200,
            [](Test_Ecu& e, std::mt19937& r, int frame) {
                if (frame % 2 == 0)
                    e.Insert_Before_Next_Frame(Random_Bytes(r, 1 + r() % 30) + "\x1eT");
                else if (Connection.Connection_State != State_Connected || Connection.Comm_Busy)
                    e.Drop_Next_Bytes(1 + static_cast<int>(r() % 40));
            },
            seed);
        ASSERT_NO_FATAL_FAILURE(Expect_Back_On_Line(ecu));
        EXPECT_EQ(Changes(before, Images(ecu)), "");
        EXPECT_FALSE(::Setup.Setup_Repaired);
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        TearDown();
        SetUp();
    }
}

TEST_F(Hostile_Line_Test, ARampOnANoisyLineEndsExactlyOnItsLine)
{
    // The ramp steps each cell by what the frames show it holds: a frame
    // taken at a wrong alignment would step it too far.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Connect(ecu));
    const std::vector<std::string> before = Images(ecu);
    ASSERT_NO_FATAL_FAILURE(Ramp_Between_Three_And_Seven(ecu));
    Disturb(ecu, 400, [](Test_Ecu& e, std::mt19937& r, int frame) {
        if (!Tuner().Ramp.Ramp_Active)
            return;
        if (frame % 3 == 0)
            e.Insert_Before_Next_Frame(Random_Bytes(r, 1 + r() % 20) + "\x1eT");
        else if (frame % 3 == 1)
            e.Drop_Next_Bytes(1 + static_cast<int>(r() % 40));
    });
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 60000)) << "the ramp never ended";
    Run_Frames(ecu, 10);
    EXPECT_EQ(Cells(ecu, 2, 2, 8), (std::vector<int>{90, 10, 12, 15, 18, 20, 90}));
    EXPECT_EQ(Changes(before, Images(ecu), 2), "");
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
}

TEST_F(Hostile_Line_Test, AHangUpMidFrameOrMidRampIsFollowedByAReconnection)
{
    for (const bool mid_ramp : {false, true}) {
        SCOPED_TRACE(mid_ramp ? "mid-ramp" : "mid-frame");
        auto ecu = std::make_unique<Test_Ecu>();
        ASSERT_NO_FATAL_FAILURE(Connect(*ecu));
        const std::vector<std::string> before = Images(*ecu);
        if (mid_ramp) {
            ASSERT_NO_FATAL_FAILURE(Ramp_Between_Three_And_Seven(*ecu));
            ASSERT_TRUE(Run_Until([&] { return ecu->Command_Count('I') + ecu->Command_Count('D') >= 10; }, 10000));
        }
        ecu->Cut_Next_Frame(43);
        ASSERT_TRUE(ecu->Wait_For_Frames(1, 3000));
        ecu->Hang_Up();
        Point_Port(1, "/nonexistent/ttyUSB9"); // unplugged
        ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Lost; }, 10000));
        EXPECT_FALSE(Tuner().Is_Loaded());
        EXPECT_FALSE(Tuner().Ramp.Ramp_Active);
        EXPECT_EQ(Panel_Text(2), QString()); // no "Auto Ramping Graph..." left behind
        // A ramp cut short says where it stopped, once; a frame cut says nothing.
        if (mid_ramp) {
            ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
            EXPECT_TRUE(script.Boxes()[0].Text.startsWith(QStringLiteral("The ramp stopped at cell ")))
                << script.Box_Texts();
            EXPECT_TRUE(script.Boxes()[0].Text.contains(QStringLiteral(" of 8: "))) << script.Box_Texts();
            script.Clear();
        } else {
            EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        }

        // Each ramped cell stopped between where it was and its place on the
        // line; nothing else moved.
        if (mid_ramp) {
            const std::vector<int> start{10, 60, 3, 33, 20}, target{10, 12, 15, 18, 20};
            const std::vector<int> now = Cells(*ecu, 2, 3, 7);
            for (size_t i = 0; i < now.size(); ++i)
                EXPECT_GE((now[i] - start[i]) * (target[i] - now[i]), 0) << "cell " << 3 + i << " holds " << now[i];
            EXPECT_EQ(Cells(*ecu, 2, 2, 2), std::vector<int>{90});
            EXPECT_EQ(Cells(*ecu, 2, 8, 8), std::vector<int>{90});
        }
        EXPECT_EQ(Changes(before, Images(*ecu), mid_ramp ? 2 : -1), "");

        // Plugged in again: found by itself, the screen is back, and no
        // ramp carries on in the new connection.
        Test_Ecu again;
        Set_Up_Engine(again);
        const std::vector<std::string> fresh = Images(again);
        Point_Port(1, again.Slave_Path());
        ASSERT_NO_FATAL_FAILURE(Expect_Back_On_Line(again));
        Run_Frames(again, 20);
        EXPECT_EQ(Changes(fresh, Images(again)), "");
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        TearDown();
        SetUp();
    }
}

TEST_F(Hostile_Line_Test, ASlowEcuKeepsItsConnectionAndEveryStepLandsOnce)
{
    // 19200 baud, commands carried out ten frames late, and the stream
    // pausing for a third of a second now and then.
    Test_Ecu_Options options;
    options.Baud = 19200;
    Test_Ecu ecu(options);
    ASSERT_NO_FATAL_FAILURE(Connect(ecu));
    ecu.Set_Lag_Frames(10);
    for (int pause = 0; pause < 4; ++pause) {
        ecu.Stop_Streaming();
        Run_For(330);
        ecu.Resume_Streaming();
        Run_Frames(ecu, 5);
    }
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    ASSERT_NO_FATAL_FAILURE(Expect_A_Step_Lands_Exactly(ecu));

    const std::vector<std::string> before = Images(ecu);
    ASSERT_NO_FATAL_FAILURE(Ramp_Between_Three_And_Seven(ecu));
    ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 90000)) << "the ramp never ended";
    Run_Frames(ecu, 15); // what the ECU still had queued
    EXPECT_EQ(Cells(ecu, 2, 2, 8), (std::vector<int>{90, 10, 12, 15, 18, 20, 90}));
    EXPECT_EQ(Changes(before, Images(ecu), 2), "");
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
}
