// Coming back to the tuning screen from the log viewer, which pauses nobody:
// the ECU's cursor stays on the cell the user chose, so the next Up steps
// that cell and not cell 0. And opened while another exchange holds the
// line: the screen takes the ECU to its own page once the line is free.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/link_table.h"
#include "ecu/ecu_commands.h"
#include "ecu/line_hold.h"
#include "logging/frm_log.h"
#include "map_screens/tuner_fixture.h"
#include "support/log_files.h"
#include "shell/frm_main.h"

namespace {

class Tuner_Return_Test : public Tuner_Fixture {
protected:
    void TearDown() override
    {
        frm_Log::Instance().Unload();
        Tuner_Fixture::TearDown();
    }

    static QMdiSubWindow* Tuner_Frame() { return qobject_cast<QMdiSubWindow*>(Tuner().Frame_Widget()); }

    // "Show Logged Data - S" on a log, then the user clicks the tuning screen.
    static void Visit_Log_Viewer()
    {
        Write_Default_Test_Log();
        Main_Window().submnu_View_Log->trigger();
        Run_For(300); // the screen keeps drawing frames behind the viewer
        ASSERT_TRUE(frm_Log::Instance().Is_Loaded());
        ASSERT_NE(Main_Window().Mdi_Area()->activeSubWindow(), Tuner_Frame());
        Main_Window().Mdi_Area()->setActiveSubWindow(Tuner_Frame());
        ASSERT_TRUE(Run_Until([] { return Main_Window().Mdi_Area()->activeSubWindow() == Tuner_Frame(); }, 2000));
    }

    static void Send(const QString& command)
    {
        const int slot = Set_Link(QStringLiteral("Auto"), command);
        Tuner().Activate_Link_Processing();
        Clear_Link(slot);
    }

    void Up_After_The_Viewer_Steps_The_Chosen_Cell(bool paused_on_9_before)
    {
        Test_Ecu ecu;
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 0, 20);
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 5, 40);
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 9, 60);
        Connect(ecu);

        if (paused_on_9_before) {
            // The cell kept at an older pause must not win over the later choice.
            Show(ecu, 2, 9);
            Send(QStringLiteral("Pause"));
            ASSERT_TRUE(Tuner().Stopped);
            Send(QStringLiteral("Run"));
            ASSERT_FALSE(Tuner().Stopped);
        }

        // The user walks the cursor to cell 5.
        Show(ecu, 2, 4);
        Press(Qt::Key_Right);
        ASSERT_TRUE(Run_Until([&] { return ecu.Cursor() == 5 && Live_Frame.Cursor_Cell == 5; }, 3000));
        Wait_For_Frame(ecu);

        Visit_Log_Viewer();
        // The page the screen shows, then its cursor's own cell.
        ASSERT_TRUE(ecu.Wait_For_Received([](const std::string& wire) { return wire.size() >= 2; }, 3000));
        Run_For(150);
        EXPECT_EQ(ecu.Received(), Page_Byte(2) + Byte(5));
        EXPECT_EQ(ecu.Cursor(), 5);
        Wait_For_Frame(ecu);

        Press(Qt::Key_Up);
        ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
        Run_For(150);
        EXPECT_EQ(ecu.Received(), "I");
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 5), 41);
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 0), 20);
        EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 2 * 32 + 9), 60);
    }
};

} // namespace

TEST_F(Tuner_Return_Test, BackFromTheLogViewerUpStepsTheChosenCellNotCellZero)
{
    Up_After_The_Viewer_Steps_The_Chosen_Cell(false);
}

TEST_F(Tuner_Return_Test, BackFromTheLogViewerUpStepsTheChosenCellNotTheOnePausedOnEarlier)
{
    Up_After_The_Viewer_Steps_The_Chosen_Cell(true);
}

// On a desktop the screen is activated when the window manager gets round to
// it: while another exchange holds the line (or an ended connection's
// exchange acts) it can send nothing. It must not take the page that
// exchange left on the ECU (here the configuration page, as the setup read
// leaves it) for its own: it selects page 0 once the line is free, and
// meanwhile refuses keys.
TEST_F(Tuner_Return_Test, OpenedWhileTheLineIsHeldItSelectsItsOwnPageOnceTheLineIsFree)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 0, 0, 20);
    Connect(ecu);
    Tuner().Unload();
    Line_Hold hold;
    ASSERT_TRUE(hold.Take(QStringLiteral("another exchange")));
    {
        const Line_Hold::Acting acting(hold);
        ASSERT_TRUE(Send_Command("C"));
    }
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 62 && Live_Frame.Page_Echo == 62; }, 5000));
    ecu.Clear_Received();
    Tuner().Show_Window();
    Run_For(300);
    EXPECT_EQ(ecu.Received(), "");
    Press(Qt::Key_Up);
    Run_For(150);
    EXPECT_EQ(ecu.Received(), "");

    hold.Release();
    ASSERT_TRUE(Run_Until([&] { return ecu.Page() == 0; }, 5000)) << "sent: " << ecu.Received();
    ASSERT_TRUE(Run_Until([] { return !Tuner().Own_Page_Pending; }, 5000));
    Wait_For_Frame(ecu);
    Press(Qt::Key_Up);
    ASSERT_TRUE(ecu.Wait_For_Received("I", 2000));
    EXPECT_EQ(ecu.Memory(Ecu_Chip::Fuel, 0), 21);
}
