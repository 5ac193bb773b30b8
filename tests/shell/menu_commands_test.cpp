// The main window's menu commands and shortcuts against Test_Ecu: the bytes on
// the wire, the questions asked and the screens that open.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "core/shutdown.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/ecu_commands.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "logging/frm_log.h"
#include "logging/frm_log_load.h"
#include "logging/frm_log_path.h"
#include "logging/frm_logged_maps.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "platform/clock.h"
#include "platform/comm_port.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "shell/frm_menu.h"
#include "support/log_files.h"
#include "support/manual_clock.h"
#include "support/program_fixture.h"
#include "support/real_time_clock.h"
#include "support/test_ecu.h"
#include "transfer/frm_log_save.h"

namespace {

class Menu_Commands_Test : public Program_Fixture {
protected:
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&Main_Window(), static_cast<Qt::Key>(key), modifiers);
    }
    static std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

    // A polled letter as a user types it: held past one poll, then let go.
    static void Tap(QWidget* target, Qt::Key key)
    {
        QTest::keyPress(target, key);
        Run_For(120);
        QTest::keyRelease(target, key);
    }

    // Runs the application's own event loop, as the program does, after `start`;
    // true when the program ended it within the time.
    static bool Event_Loop_Ends_Within(int ms, const std::function<void()>& start)
    {
        bool timed_out = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&timed_out] {
            timed_out = true;
            QCoreApplication::exit(1);
        });
        guard.start(ms);
        QTimer::singleShot(0, start);
        const int code = QApplication::exec();
        return !timed_out && code == 0;
    }
};

// The real clock, with each sleep noted together with the commands the
// program had sent when it began and where they lead: the program's own
// record of its order, which no busy machine makes late.
class Sleep_Recorder final : public Real_Time_Clock {
public:

    struct Sleep {
        int Ms;
        uint64_t Last_Sent;
        Ecu_Prediction Leads_To;
    };
    std::vector<Sleep> Sleeps;

    void Sleep_Ms(int ms) override
    {
        Sleeps.push_back({ms, Link_Model().Last_Sent(), Link_Model().Final_Prediction()});
        Real_Time_Clock::Sleep_Ms(ms);
    }
};

// "Default Logging Path" holds its command (and so the key poll) until it
// closes: this closes it as soon as it shows, and counts the times.
class Log_Path_Closer {
public:
    Log_Path_Closer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (frm_Log_Path::Instance().Is_Loaded()) {
                ++Opened;
                frm_Log_Path::Instance().Unload();
            }
        });
        timer_.start(10);
    }
    int Opened = 0;

private:
    QTimer timer_;
};

} // namespace

TEST_F(Menu_Commands_Test, F6SelectsTheFuelChipThenPage48AndOpensTheCorrectionScreen)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    const uint64_t before = Link_Model().Last_Sent();
    {
        Sleep_Recorder clock;
        Press(Qt::Key_F6);
        // "Y", 200 ms, the page command, 200 ms: told by what the program had
        // sent as each wait began.
        ASSERT_GE(clock.Sleeps.size(), 2u);
        const Sleep_Recorder::Sleep& after_chip = clock.Sleeps[0];
        EXPECT_EQ(after_chip.Ms, 200);
        EXPECT_EQ(after_chip.Last_Sent, before + 1);
        EXPECT_TRUE(after_chip.Leads_To.Chip_Known && after_chip.Leads_To.Chip == Chip_Fuel);
        const Sleep_Recorder::Sleep& after_page = clock.Sleeps[1];
        EXPECT_EQ(after_page.Ms, 200);
        EXPECT_EQ(after_page.Last_Sent, before + 2);
        EXPECT_TRUE(after_page.Leads_To.Page_Known && after_page.Leads_To.Page == 48);
    }
    ASSERT_TRUE(ecu.Wait_For_Received("Y" + Byte(0x91), 5000)) << ecu.Received();
    EXPECT_EQ(ecu.Received().substr(0, 2), "Y" + Byte(0x91));
    EXPECT_TRUE(frm_Correct_Fuel::Instance().Is_Loaded());
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_EQ(frm_Correct_Fuel::Instance().Caption(), QStringLiteral("Map Misc"));
}

TEST_F(Menu_Commands_Test, F5ShowsTheConfigurationPageAndOpensTheSetupScreen)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Press(Qt::Key_F5);
    ASSERT_TRUE(ecu.Wait_For_Received("YC", 2000)) << ecu.Received();
    EXPECT_TRUE(frm_Configtune::Instance().Is_Loaded());
    EXPECT_EQ(frm_Configtune::Instance().Caption(), QStringLiteral(" Setup Z"));
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_TRUE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_Configtune")));
    EXPECT_FALSE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_configtune")));
}

TEST_F(Menu_Commands_Test, ALetterFollowedByAnotherKeyBeforeItActsActsNoMore)
{
    // F tapped, then F5 before the next look at the letters: the
    // configuration screen keeps the keys, the tuning screen stays closed.
    Test_Ecu ecu;
    Connect_To(ecu);
    QTest::keyClick(&Main_Window(), Qt::Key_F);
    Press(Qt::Key_F5);
    ASSERT_TRUE(ecu.Wait_For_Received("YC", 2000)) << ecu.Received();
    frm_Configtune::Instance().SSTab->tabBar()->setFocus(); // the tabs, not an editor, have the keys
    for (int poll = 0; poll < 3; ++poll)
        emit Main_Window().tmr_Keyboard->Timer();
    Run_For(500);
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_EQ(Main_Window().Mdi_Area()->activeSubWindow(), frm_Configtune::Instance().Frame_Widget());
}

TEST_F(Menu_Commands_Test, F8SelectsTheAuxChipAndItsFirstPage)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Process_Frame(ecu.Current_Frame()); // the fuel chip shows
    Press(Qt::Key_F8);
    ASSERT_TRUE(ecu.Wait_For_Received("W" + Byte(97 + 33), 2000)) << ecu.Received();
    EXPECT_TRUE(frm_Auxillary_Maps::Instance().Is_Loaded());

    // A single-chip ECU has no aux maps: nothing happens.
    frm_Auxillary_Maps::Instance().Unload();
    ecu.Clear_Received();
    Live_Frame.Chip_Code = Chip_Single_A;
    Press(Qt::Key_F8);
    Run_For(300);
    EXPECT_FALSE(frm_Auxillary_Maps::Instance().Is_Loaded());
}

TEST_F(Menu_Commands_Test, MapStoresAskFirstAndSendTheirLetter)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    ::Setup.Dual_Map_Mode = 1;
    script.Answer(Box_Result::Yes);
    Press(Qt::Key_F11);
    ASSERT_TRUE(ecu.Wait_For_Received("A", 2000));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("Are you sure you want to Overwrite Map1 data?"));
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Quit"));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Question);
    EXPECT_EQ(script.Boxes()[0].Buttons, Box_Buttons::Yes_No);

    ecu.Clear_Received();
    script.Answer(Box_Result::Yes);
    Press(Qt::Key_F12, Qt::ShiftModifier);
    ASSERT_TRUE(ecu.Wait_For_Received("H", 2000));
    EXPECT_EQ(script.Boxes().back().Text, QStringLiteral("Are you sure you want to Overwrite Map with Map2 data?"));

    ecu.Clear_Received();
    script.Answer(Box_Result::No);
    Press(Qt::Key_F12);
    Run_For(200);
    EXPECT_EQ(ecu.Received(), "");

    // Map2 with Map1 enabled in the configuration: the other question, then the setup is read again.
    ecu.Clear_Received();
    script.Answer(Box_Result::Yes);
    Press(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(script.Boxes().back().Text, QStringLiteral("Select Map2 Enable in Config (9) then Overwrite, Proceed?"));
    ASSERT_TRUE(ecu.Wait_For_Received("MXC", 3000)) << ecu.Received();
}

TEST_F(Menu_Commands_Test, MapStoresDoNothingWithoutAConnection)
{
    Start_Program();
    script.Answer(Box_Result::Yes);
    for (QAction* entry : {Main_Window().submenu_Flash, Main_Window().submenu_Flash1, Main_Window().submenu_EEprom,
                           Main_Window().submenu_EEprom1})
        entry->trigger();
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Menu_Commands_Test, UploadOnTheAuxChipSendsOneWAndOpensTheTargetDialog)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    Send_Command("W"); // as the program switches chips, so the link expects the aux chip
    ASSERT_TRUE(Run_Until([&ecu] { return ecu.Selected_Chip() == Ecu_Chip::Aux; }, 3000));
    ASSERT_TRUE(ecu.Wait_For_Frames(2, 2000));
    Process_Frame(ecu.Current_Frame());
    ecu.Clear_Received();
    Main_Window().submenu_Data_Log->trigger();
    ASSERT_TRUE(ecu.Wait_For_Received("W", 2000));
    Run_For(100);
    EXPECT_EQ(ecu.Received(), "W");
    EXPECT_TRUE(frm_Log_Save::Instance().Is_Loaded());
    EXPECT_EQ(frm_Log_Save::Instance().Caption(), QStringLiteral("Save to File"));
}

TEST_F(Menu_Commands_Test, UploadFromTheFuelChipJudgesItsWByAFrameSentAfterIt)
{
    Test_Ecu ecu;
    Connect_To(ecu);
    ASSERT_EQ(ecu.Selected_Chip(), Ecu_Chip::Fuel);
    ecu.Clear_Received();
    // The program reads nothing while ten frames of the fuel chip reach its port.
    ASSERT_TRUE(ecu.Wait_For_Frames(10, 10000));
    Main_Window().submenu_Data_Log->trigger();
    ASSERT_TRUE(Run_Until([] { return frm_Log_Save::Instance().Is_Loaded(); }, 10000)) << script.Box_Texts();
    // One "W" to switch, as the first frame after it shows, and the one that follows.
    const std::string sent = ecu.Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'W'), 2) << sent;
    EXPECT_EQ(ecu.Selected_Chip(), Ecu_Chip::Aux);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
}

TEST_F(Menu_Commands_Test, UploadFromASingleChipEcuSaysAtOnceThatItCannotAndSendsNothing)
{
    Test_Ecu_Options single;
    single.Kind = Ecu_Kind::Single_Chip;
    Test_Ecu ecu(single);
    Connect_To(ecu);
    ASSERT_EQ(Live_Frame.Chip_Code, Chip_Single_A);
    {
        Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
        Main_Window().submenu_Data_Log->trigger();
        EXPECT_EQ(clock.Monotonic_Ms(), 0); // no "W" was waited for
    }
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("This ECU has a single chip and no aux chip, which keeps the log. "
                                                     "Nothing can be uploaded from it."));
    // A byte of the test's own behind anything the command sent: the line keeps the order.
    ASSERT_TRUE(PORT().Output("?"));
    ASSERT_TRUE(ecu.Wait_For_Received("?", 3000));
    EXPECT_EQ(ecu.Received().find('W'), std::string::npos) << ecu.Received();
    EXPECT_FALSE(frm_Log_Save::Instance().Is_Loaded());
}

TEST_F(Menu_Commands_Test, UploadWithoutAConnectionSendsNothingAndOpensNothing)
{
    // A search has the silent ECU's port open and listens on it.
    Test_Ecu ecu;
    ecu.Stop_Streaming();
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Run_Until([] { return Main_Window().Port_Listening && PORT().PortOpen(); }, 5000));
    ASSERT_EQ(Connection.Connection_State, State_Not_Connected);

    {
        Manual_Clock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
        const int64_t start = clock.Utc_Ms();
        Main_Window().submenu_Data_Log->trigger();
        EXPECT_EQ(clock.Utc_Ms() - start, 0); // no tries on a dead link
    }
    // A byte of the test's own behind anything the command sent: the line keeps the order.
    ASSERT_TRUE(PORT().Output("?"));
    ASSERT_TRUE(ecu.Wait_For_Received("?", 3000));
    EXPECT_EQ(ecu.Received(), "?");
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_FALSE(frm_Log_Save::Instance().Is_Loaded());
    EXPECT_TRUE(script.Boxes().empty());
}

TEST_F(Menu_Commands_Test, LoggingScreenInterruptsASearchOnlyUntilItsPickerCloses)
{
    Test_Ecu ecu;
    ecu.Stop_Streaming();
    Start_Program({{1, ecu.Slave_Path()}});
    ASSERT_TRUE(Run_Until([] { return Main_Window().Scan_Running; }, 3000));
    Press(Qt::Key_F9);
    EXPECT_TRUE(frm_Log_Load::Instance().Is_Loaded());
    EXPECT_FALSE(PORT().PortOpen());
    ASSERT_TRUE(ecu.Wait_For_Received("Y", 2000) || ecu.Received().empty()); // "Y" goes nowhere: the port is closed
    Run_For(1500);
    EXPECT_FALSE(Main_Window().Scan_Running);

    frm_Log_Load::Instance().Unload();
    ecu.Resume_Streaming();
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    EXPECT_TRUE(Run_Until([] { return Connection.Connection_State == State_Connected; }, 15000));
}

TEST_F(Menu_Commands_Test, AShortTapBetweenTwoPollsActsAsAHeldKey)
{
    Start_Program();
    // Pressed and let go within 5 ms: no poll of the keys sees it held.
    QTest::keyPress(&Main_Window(), Qt::Key_M);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QTest::keyRelease(&Main_Window(), Qt::Key_M);
    EXPECT_TRUE(Run_Until([] { return frm_Menu::Instance().Is_Shown(); }, 2000));
    QTest::keyClick(&frm_Menu::Instance(), Qt::Key_Escape);

    // A letter typed into a text field that is gone by the next poll is no command.
    auto* field = new QLineEdit(&Main_Window());
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_M);
    delete field;
    Main_Window().setFocus();
    Run_For(300);
    EXPECT_FALSE(frm_Menu::Instance().Is_Shown());
}

TEST_F(Menu_Commands_Test, TheKeyAssignmentMenuOpensWithM)
{
    Start_Program();
    EXPECT_FALSE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_Menu")));
    Tap(&Main_Window(), Qt::Key_M);
    EXPECT_TRUE(Run_Until([] { return frm_Menu::Instance().Is_Shown(); }, 1000));
    EXPECT_TRUE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_Menu")));
    QTest::keyClick(&frm_Menu::Instance(), Qt::Key_Escape);
    EXPECT_FALSE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_Menu")));
}

// The key-assignment window is a top-level window of its own; it must not keep
// the program running once the main window's close steps have run.
TEST_F(Menu_Commands_Test, TheProgramEndsWithTheKeyAssignmentMenuOpen)
{
    struct Way_To_End {
        const char* Name;
        bool Quit_On_Last_Window; // the application's setting as the program runs
        std::function<void()> End;
    };
    const Way_To_End ways[] = {
        {"Exit", false, [] { Main_Window().submnu_Exit->trigger(); }},
        {"the X key", false,
         [] {
             QTest::keyPress(&frm_Menu::Instance(), Qt::Key_X); // the window in front has the keys
             QTimer::singleShot(120, [] { QTest::keyRelease(&frm_Menu::Instance(), Qt::Key_X); });
         }},
        {"the main window's close button", true, [] { Main_Window().close(); }},
    };
    for (const Way_To_End& way : ways) {
        SCOPED_TRACE(way.Name);
        Start_Program();
        Tap(&Main_Window(), Qt::Key_M);
        ASSERT_TRUE(Run_Until([] { return frm_Menu::Instance().Is_Shown(); }, 1000));

        QApplication::setQuitOnLastWindowClosed(way.Quit_On_Last_Window);
        const bool ended = Event_Loop_Ends_Within(3000, way.End);
        QApplication::setQuitOnLastWindowClosed(false);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(Window_Registry::Is_Loaded(&Main_Window())); // the close steps ran
        EXPECT_FALSE(Main_Window().isVisible());
        EXPECT_FALSE(frm_Menu::Instance().isVisible());
        EXPECT_FALSE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_Menu")));
        TearDown();
    }
}

TEST_F(Menu_Commands_Test, EachPolledLetterRunsItsCommandOnceReleased)
{
    Start_Program();
    frm_Main& main_window = Main_Window();
    main_window.Enable_Menus(); // "Activate Logging - L" needs a connection
    Log_Path_Closer log_path;
    int shutdowns = 0;
    Set_Shutdown_Handler([&shutdowns] { ++shutdowns; });

    struct Letter {
        const char* Name;
        Qt::Key Key;
        std::function<bool()> Acted;
    };
    const Letter letters[] = {
        {"L", Qt::Key_L, [&] { return main_window.submnu_Log->text() == QStringLiteral("Deactivate Logging - L"); }},
        {"P", Qt::Key_P, [&] { return log_path.Opened == 1; }},
        {"X", Qt::Key_X, [&] { return Shutdown_Requested() && shutdowns == 1; }},
    };
    for (const Letter& letter : letters) {
        SCOPED_TRACE(letter.Name);
        QApplication::setActiveWindow(&main_window);
        QTest::keyPress(&main_window, letter.Key);
        Run_For(150);
        EXPECT_FALSE(letter.Acted()); // held: nothing yet
        QTest::keyRelease(&main_window, letter.Key);
        EXPECT_TRUE(Run_Until(letter.Acted, 1500));
    }
    Run_For(200);
    EXPECT_EQ(log_path.Opened, 1);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(main_window.Logging_Active);
    main_window.submnu_Log_Click(); // the recorder off again
}

TEST_F(Menu_Commands_Test, PolledLettersAreTypingWhileATextFieldOrListHasTheFocus)
{
    Start_Program();
    Write_Default_Test_Log(); // the viewer stays open only with a log to show
    frm_Main& main_window = Main_Window();
    Log_Path_Closer log_path;

    struct Case {
        const char* Name;
        std::function<QWidget*()> Make;
        Qt::Key Key;
        std::function<bool()> Acted;
    };
    const Case cases[] = {
        {"text field", [] { return new QLineEdit(); }, Qt::Key_P, [&] { return log_path.Opened > 0; }},
        {"list",
         [] {
             auto* list = new QListWidget();
             list->addItems({QStringLiteral("Run 1"), QStringLiteral("Stop")});
             return list;
         },
         Qt::Key_S, [] { return frm_Log::Instance().Is_Loaded(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget* control = c.Make();
        QMdiSubWindow* frame = main_window.Mdi_Area()->addSubWindow(control);
        frame->show();
        QApplication::setActiveWindow(&main_window);
        control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), control);

        Tap(control, c.Key);
        Run_For(300);
        EXPECT_FALSE(c.Acted());
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(field->text(), QStringLiteral("p")); // the letter was typed
        }

        // Once the focus has left, the same letter is a command again.
        control->clearFocus();
        Tap(&main_window, c.Key);
        EXPECT_TRUE(Run_Until(c.Acted, 1500));
        delete frame;
    }
}

TEST_F(Menu_Commands_Test, PolledLettersActOnReleaseOnceAndNotWithCtrlOrWhileTyping)
{
    Start_Program();
    Write_Default_Test_Log(); // the viewer stays open only with a log to show
    frm_Main& main_window = Main_Window();

    // S opens the log viewer once it is released.
    QTest::keyPress(&main_window, Qt::Key_S);
    Run_For(150);
    EXPECT_FALSE(frm_Log::Instance().Is_Loaded());
    QTest::keyRelease(&main_window, Qt::Key_S);
    ASSERT_TRUE(Run_Until([] { return frm_Log::Instance().Is_Loaded(); }, 1000));
    frm_Log::Instance().Unload();
    QApplication::setActiveWindow(&main_window);

    // With Ctrl held nothing happens until Ctrl is released.
    QTest::keyPress(&main_window, Qt::Key_Control);
    QTest::keyPress(&main_window, Qt::Key_S, Qt::ControlModifier);
    QTest::keyRelease(&main_window, Qt::Key_S, Qt::ControlModifier);
    Run_For(200);
    EXPECT_FALSE(frm_Log::Instance().Is_Loaded());
    QTest::keyRelease(&main_window, Qt::Key_Control);
    Run_For(200);
    EXPECT_FALSE(frm_Log::Instance().Is_Loaded()); // S was never seen down without Ctrl

    // Hold F, tap S, release F: only the F action runs. The keys are polled
    // while F is held too, as the timer does every 50 ms (a busy machine may
    // delay it past the whole gesture).
    main_window.Enable_Menus();
    QTest::keyPress(&main_window, Qt::Key_F);
    Run_For(120);
    emit main_window.tmr_Keyboard->Timer();
    QTest::keyClick(&main_window, Qt::Key_S);
    emit main_window.tmr_Keyboard->Timer();
    Run_For(120);
    QTest::keyRelease(&main_window, Qt::Key_F);
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Is_Loaded(); }, 5000));
    Run_For(300);
    EXPECT_FALSE(frm_Log::Instance().Is_Loaded());
}

TEST_F(Menu_Commands_Test, TheLetterFOpensNothingWhileItsEntryIsOff)
{
    Start_Program(); // not connected: the tuning entry is off
    QTest::keyClick(&Main_Window(), Qt::Key_F);
    Run_For(500);
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
}

TEST_F(Menu_Commands_Test, OfflineWorkRunsOnTheSimulatedEcuAndGoOnlineSearchesAgain)
{
    Start_Program();
    Main_Window().Go_Offline();
    EXPECT_TRUE(Serial.Offline_Mode);
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Connected to Not Detected, Offline"));
    EXPECT_TRUE(script.Boxes().empty()) << script.Boxes()[0].Text.toStdString();
    EXPECT_TRUE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_TRUE(Main_Window().submnu_tuner->isEnabled());
    EXPECT_EQ(::Setup.Cylinder_Count, 4);   // the simulated configuration was read
    EXPECT_EQ(::Setup.Trigger_Degrees, 43); // byte 47 of the simulated ECU

    // Its frames reach the screens.
    struct Counter : Link_Window {
        QString Caption() const override { return QStringLiteral("counter"); }
        void Process_Link_Data() override {}
        bool Has_Data_Ready() const override { return true; }
        void Data_Ready(bool) override { ++Frames; }
        int Frames = 0;
    } counter;
    Window_Registry::Load(&counter);
    ASSERT_TRUE(Run_Until([&] { return counter.Frames >= 5; }, 2000));
    Send_Command("C");
    EXPECT_TRUE(Run_Until([] { return Live_Frame.Page_Echo == 62; }, 1000));
    Window_Registry::Unload(&counter);

    Main_Window().Go_Online();
    EXPECT_FALSE(Serial.Offline_Mode);
    EXPECT_EQ(Connection.Connection_State, State_Not_Connected);
    EXPECT_EQ(Panel_Text(1), QStringLiteral("Not Connected to Control Unit"));
    EXPECT_FALSE(frm_Tuner::Instance().Is_Loaded());
    EXPECT_FALSE(Main_Window().submnu_tuner->isEnabled());
    Run_For(3500); // the watchdog has nothing to lose
    EXPECT_EQ(Connection.Connection_State, State_Not_Connected);
}

TEST_F(Menu_Commands_Test, GoOnlineSearchesThePortsAgainAndFindsTheEcu)
{
    Test_Ecu ecu;
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    Start_Program({{1, ecu.Slave_Path()}});
    Main_Window().Go_Offline(); // before the search has found it
    ASSERT_TRUE(Serial.Offline_Mode);
    EXPECT_FALSE(PORT().PortOpen());

    Main_Window().Go_Online();
    ASSERT_TRUE(Connected(15000));
    EXPECT_FALSE(Serial.Offline_Mode);
    EXPECT_TRUE(PORT().PortOpen());
    EXPECT_EQ(ecu.Program_Baud(), 57600);
    EXPECT_FALSE(Panel_Text(1).contains(QStringLiteral("Offline"))) << Panel_Text(1).toStdString();
}
