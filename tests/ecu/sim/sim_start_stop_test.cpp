// Starting and stopping the simulator's 30 ms steps, and a host that steps or
// deletes the simulator from inside a step.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <vector>

#include "sim_fixture.h"
#include "support/dialog_script.h"

namespace {

// The frame text is the signal's first argument. QSignalSpy keeps it as a QVariant, and a type
// that does not convert would come back as an empty string.
std::string Frame_Of(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<std::string>();
}

// Waits until the spy holds `count` frames or `ms` have passed.
bool Wait_For_Frames(QSignalSpy& spy, int count, int ms)
{
    QElapsedTimer t;
    t.start();
    // Each wait runs the event loop, which the simulator's timer needs in order to fire, and
    // returns early when a frame arrives.
    while (spy.count() < count && t.elapsed() < ms)
        spy.wait(50);
    return spy.count() >= count;
}

} // namespace

TEST(Sim_Start_Stop, Frame_Text_Is_86_Zero_Bytes_Before_Any_Step)
{
    cPortSim sim;
    EXPECT_EQ(sim.getPortStr(), std::string(86, '\0'));
    EXPECT_FALSE(sim.Is_Timer_Running());
}

TEST(Sim_Start_Stop, Start_Raises_One_Frame_At_Once_Then_One_Every_30_Ms)
{
    Dialog_Script script;
    cPortSim sim;
    QSignalSpy spy(&sim, &cPortSim::PortSimDataSend);
    sim.PortSimIn("R"); // pending before the start: runs in the first frame

    QElapsedTimer t;
    t.start();
    sim.StartSimControle();
    // Checked before the event loop has run, so this frame came from the start call itself and not
    // from the timer.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(sim.Is_Timer_Running());
    const std::string first = Frame_Of(spy, 0);
    ASSERT_EQ(first.size(), 86u);
    EXPECT_EQ(Byte_At(first, Frame_Byte::Page_Echo), 0);
    EXPECT_EQ(Byte_At(first, Frame_Byte::Cursor_Cell), 1);
    EXPECT_EQ(Byte_At(first, Frame_Byte::Chip_Code), 1);
    EXPECT_EQ(Byte_At(first, Frame_Byte::End_Marker), 'T');
    EXPECT_EQ(first, sim.getPortStr());

    ASSERT_TRUE(Wait_For_Frames(spy, 5, 5000));
    // Frames 2 to 5 are four steps of 30 ms; the limit of 100 leaves 20 ms for timer jitter.
    EXPECT_GE(t.elapsed(), 100) << "four timer steps take about 120 ms";
    EXPECT_EQ(Byte_At(Frame_Of(spy, 4), Frame_Byte::Cursor_Cell), 1) << "the command ran once";

    sim.StopSimControle();
    EXPECT_FALSE(sim.Is_Timer_Running());
    const int after_stop = spy.count();
    // Five timer periods, long enough for a timer still running to show itself.
    QTest::qWait(150);
    EXPECT_EQ(spy.count(), after_stop);

    sim.StopSimControle(); // no timer: nothing happens
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(script.Beeps(), 0);
}

TEST(Sim_Start_Stop, Pause_Survives_Stop_And_Start)
{
    cPortSim sim;
    QSignalSpy spy(&sim, &cPortSim::PortSimDataSend);
    sim.StartSimControle();
    sim.PortSimIn("O");
    // The first frame was raised by the start, before "O" was stored; the second comes from the
    // timer step that carries it out.
    ASSERT_TRUE(Wait_For_Frames(spy, 2, 5000));
    ASSERT_TRUE(sim.Is_Paused());
    sim.StopSimControle();
    // Spoils a byte so that the 24 read after the paused start can only come from a reload.
    ASSERT_TRUE(sim.setDataValue(0, 99));

    spy.clear();
    sim.PortSimIn("R");
    sim.StartSimControle();
    EXPECT_EQ(spy.count(), 0) << "a paused start raises no frame";
    EXPECT_TRUE(sim.Is_Timer_Running());
    QTest::qWait(120);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(sim.getDataValue(0), 24) << "the start still reloads the image";

    sim.setModeOpperationNormal();
    ASSERT_TRUE(Wait_For_Frames(spy, 1, 5000));
    EXPECT_EQ(Byte_At(Frame_Of(spy, 0), Frame_Byte::Cursor_Cell), 1) << "the command kept over the pause runs";
    sim.StopSimControle();
}

TEST(Sim_Start_Stop, A_Handler_Stepping_Again_Keeps_Its_Own_Frame)
{
    cPortSim sim;
    std::vector<std::string> seen;
    std::string outer_after_nested;
    int depth = 0;
    // The handler runs inside the step that raised the frame. Its own step raises a second frame
    // before the first call returns, so `seen` holds the outer frame first.
    QObject::connect(&sim, &cPortSim::PortSimDataSend, [&](const std::string& text) {
        seen.push_back(text);
        // Only the outermost call steps again; without the depth count each nested frame would
        // start another step without end.
        if (depth++ == 0) {
            // What an offline reader does from inside the host's frame handler.
            sim.PortSimIn("R");
            sim.SimControle();
            // Read after the nested step, so it shows whether that step overwrote the text the
            // outer handler was given.
            outer_after_nested = text;
        }
        --depth;
    });
    sim.StartSimControle();
    sim.StopSimControle();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Byte_At(seen[0], Frame_Byte::Cursor_Cell), 0);
    EXPECT_EQ(Byte_At(seen[1], Frame_Byte::Cursor_Cell), 1);
    EXPECT_EQ(outer_after_nested, seen[0]);
    EXPECT_EQ(sim.getPortStr(), seen[1]);
}

TEST(Sim_Start_Stop, Deletion_During_A_Yield_Ends_The_Step)
{
    for (const bool through_start : {false, true}) {
        auto* sim = new cPortSim;
        int frames = 0;
        QObject::connect(sim, &cPortSim::PortSimDataSend, [&frames](const std::string&) { ++frames; });
        QObject host;
        // Nothing in this test runs the event loop, so the deletion can happen only if the step
        // itself processes events. A null `sim` after the call proves that it did, and zero frames
        // that the step raised nothing afterwards.
        QTimer::singleShot(0, &host, [&sim] {
            delete sim;
            sim = nullptr;
        });
        if (through_start)
            sim->StartSimControle();
        else
            sim->SimControle();
        EXPECT_EQ(sim, nullptr);
        EXPECT_EQ(frames, 0);
        // Does nothing once the timer has deleted the simulator; it frees it if the deletion never
        // came.
        delete sim;
    }
}
