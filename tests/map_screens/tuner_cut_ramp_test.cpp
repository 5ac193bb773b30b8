// Ramps cut short while steps were still on their way to a lagging ECU: by
// a move of the ECU's own, or by Disconnect. The box names every cell the
// steps may have reached with what the frames show there, and the ECU's
// memory bears it out.
#include <algorithm>
#include <functional>
#include <QCoreApplication>
#include <QRegularExpression>
#include <thread>

#include "map_screens/tuner_ramp_fixture.h"

namespace {

class Tuner_Cut_Ramp_Test : public Tuner_Ramp_Fixture {
protected:
    // The chips as they were when the ramp started, and the ramp's box
    // matched after its fixed head.
    struct Cut {
        std::vector<std::string> Before;
        QRegularExpressionMatch Told;
    };
    // Connected to an ECU six frames late, `arm` done, then the ramp run to
    // its end and what the ECU had queued carried out. Its one box starts
    // with `head`, and the rest is matched whole by `rest`.
    void Run_Cut_Ramp(Test_Ecu& ecu, const std::function<void()>& arm, const QString& head, const QString& rest,
                      Cut& cut)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(ecu));
        ecu.Set_Lag_Frames(6);
        arm();
        cut.Before = Images(ecu);
        ASSERT_NO_FATAL_FAILURE(Ramp_Between_Three_And_Seven(ecu));
        ASSERT_TRUE(Run_Until([] { return !Tuner().Ramp.Ramp_Active; }, 60000)) << "the ramp never ended";
        Run_Frames(ecu, 10);
        ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
        EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Ramp Stopped"));
        const QString text = script.Boxes()[0].Text;
        ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
        cut.Told = QRegularExpression(QStringLiteral("^") + rest + QStringLiteral("$")).match(text.mid(head.size()));
        ASSERT_TRUE(cut.Told.hasMatch()) << text.toStdString();
    }
    // The ramp's cells as the helper sets them (cells 2-8 of page 2), with cell `cell` at `value`.
    static std::vector<std::string> Expected(std::vector<std::string> images, int cell, int value)
    {
        const int cells[] = {90, 10, 60, 3, 33, 20, 90};
        for (int c = 2; c <= 8; ++c)
            images[1][2 * 32 + c] = static_cast<char>(cells[c - 2]);
        images[1][2 * 32 + cell] = static_cast<char>(value);
        return images;
    }
};

} // namespace

TEST_F(Tuner_Cut_Ramp_Test, StepsTheEcusOwnMoveOvertookAreNamedAndPutBackOnlyWhereTheyLandedBeyondDoubt)
{
    const struct {
        const char* Name;
        std::function<void(Test_Ecu&)> Arm;
        QString Head;
        QString Rest; // a pattern
        std::function<void(Test_Ecu&, const Cut&)> Check;
    } rows[] = {
        // Cell 7 goes down by one step at a time. Right after the third the
        // ECU moves its cursor to cell 20 by itself, and the steps still on
        // their way land there. The frame before the move showed cell 20 at
        // 90 and nothing else changed: the program steps it back, as a write does.
        {"the cursor moved on the ramp's page",
         [](Test_Ecu& ecu) {
             ecu.Set_Cell(Ecu_Chip::Fuel, 2, 20, 90);
             ecu.Move_Cursor_After('D', 3, 20);
         },
         QStringLiteral("The ramp stopped at cell 7 of 8: the Engine Control Unit's frames showed\r\n"
                        "  cell 5 set to 12 (60 before)\r\n"
                        "  cell 6 set to 15 (3 before)\r\n"
                        "  cell 7 left part way at 22 (33 before, 18 asked)\r\n"
                        "The ramp's other cells keep their values.\r\n"),
         QStringLiteral("((\\d+) steps? of -1) sent before the ECU moved by itself changed the fuel chip, page 2, "
                        "cell 20 from 90 to (\\d+): it was put back to 90\\."),
         [](Test_Ecu& ecu, const Cut& cut) {
             const int steps = cut.Told.captured(2).toInt();
             EXPECT_GE(steps, 1);
             EXPECT_EQ(cut.Told.captured(3).toInt(), 90 - steps);
             EXPECT_EQ(Panel_Text(2),
                       QStringLiteral("The ECU moved by itself: it shows the fuel chip, page 2, cell 20; %1 sent before "
                                      "it moved changed that cell from 90 to %2, and it was put back")
                           .arg(cut.Told.captured(1), cut.Told.captured(3)));
             std::vector<std::string> expected = Expected(cut.Before, 6, 22);
             expected[1][2 * 32 + 4] = 12;
             expected[1][2 * 32 + 5] = 15;
             EXPECT_EQ(Changes(expected, Images(ecu)), "");
         }},
        // Cell 5 goes down by eights. Right after the first the ECU shows
        // page 14 by itself; no frame of page 2 showed that step, and the
        // steps still on their way land on page 14. Which landed where no
        // frame can tell: nothing is stepped back, and the box says what
        // each place holds.
        {"the page changed",
         [](Test_Ecu& ecu) {
             ecu.Set_Cell(Ecu_Chip::Fuel, 14, 4, 122);
             ecu.Select_Page_After('B', 1, 14);
         },
         QStringLiteral("The ramp stopped at cell 5 of 8: the Engine Control Unit's frames showed\r\n"),
         QStringLiteral("  cell 5 left at 60 as the last frames showed, with (\\d+) steps? of -8 still unconfirmed "
                        "\\(60 before, 12 asked\\)\r\nThe ramp's other cells keep their values\\.\r\n"
                        "\\1 steps? of -8 sent before the ECU moved by itself may have reached the fuel chip, page 14, "
                        "cell 4: it holds (\\d+)\\."),
         [](Test_Ecu& ecu, const Cut& cut) {
             // The first landed on the ramp's cell, the rest where the ECU went.
             const int holds = cut.Told.captured(2).toInt();
             EXPECT_EQ(holds, 122 - 8 * (cut.Told.captured(1).toInt() - 1));
             std::vector<std::string> expected = Expected(cut.Before, 4, 52);
             expected[1][14 * 32 + 4] = static_cast<char>(holds);
             EXPECT_EQ(Changes(expected, Images(ecu)), "");
             EXPECT_TRUE(Panel_Text(2).startsWith(
                 QStringLiteral("The ECU moved by itself: it shows the fuel chip, page 14, cell 4; ")))
                 << Panel_Text(2).toStdString();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Test_Ecu ecu;
        Cut cut;
        script.Clear();
        ASSERT_NO_FATAL_FAILURE(Run_Cut_Ramp(ecu, [&] { row.Arm(ecu); }, row.Head, row.Rest, cut));
        row.Check(ecu, cut);
        TearDown();
        SetUp();
    }
}

TEST_F(Tuner_Cut_Ramp_Test, ADisconnectMidBurstSaysWhatTheLastFramesShowedAndWhatWasUnconfirmed)
{
    // F2 while cell 5 goes down by eights on a lagging ECU: the steps on
    // their way still land. The box says what the last frames showed and how
    // many steps were unconfirmed; together they make what the ECU holds.
    Test_Ecu ecu;
    ASSERT_NO_FATAL_FAILURE(Connect(ecu));
    ecu.Set_Lag_Frames(6);
    std::thread disconnect([&ecu] {
        ecu.Wait_For_Received([](const std::string& r) { return std::count(r.begin(), r.end(), 'B') >= 2; }, 30000);
        QMetaObject::invokeMethod(qApp, [] { QTest::keyClick(&Main_Window(), Qt::Key_F2); }, Qt::QueuedConnection);
    });
    ASSERT_NO_FATAL_FAILURE(Ramp_Between_Three_And_Seven(ecu));
    ASSERT_TRUE(Run_Until([] { return Connection.Connection_State == State_Disconnected; }, 30000));
    disconnect.join();
    ASSERT_TRUE(Run_Until([&] { return !script.Boxes().empty(); }, 5000));
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();

    const QRegularExpressionMatch told = QRegularExpression(
        QStringLiteral("^The ramp stopped at cell 5 of 8: the Engine Control Unit's frames showed\r\n"
                       "  cell 5 left (?:part way )?at (\\d+) as the last frames showed, with (\\d+) steps? of -8 still "
                       "unconfirmed \\(60 before, 12 asked\\)\r\nThe ramp's other cells keep their values\\.$"))
                                             .match(script.Boxes()[0].Text);
    ASSERT_TRUE(told.hasMatch()) << script.Boxes()[0].Text.toStdString();
    const int holds = told.captured(1).toInt() - 8 * told.captured(2).toInt();
    EXPECT_TRUE(Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 4) == holds; }, 5000))
        << "the ECU holds " << int(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 4)) << ", not " << holds;
}
