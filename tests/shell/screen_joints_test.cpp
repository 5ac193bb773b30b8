// Where screens, keys and long operations meet, driven as a user drives the
// program against Test_Ecu: one table of rows, each a screen open and an
// action taken on it. After each row the ECU stands on the chip and page the
// window on top shows, the keys reach that window, and its next step changes
// exactly the one cell it shows, by one.
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "configuration/frm_configtune.h"
#include "controls/key_desc.h"
#include "core/program_window.h"
#include "ecu/connection.h"
#include "ecu/ecu_frame.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "core/path_helpers.h"
#include "logging/frm_log.h"
#include "logging/frm_log_path.h"
#include "map_screens/frm_accel.h"
#include "map_screens/frm_auxillary_maps.h"
#include "map_screens/frm_correct_fuel.h"
#include "map_screens/frm_tuner.h"
#include "shell/frm_main.h"
#include "support/log_files.h"
#include "support/map_files.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"
#include "ecu/sim/port_sim.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"
#include "transfer/map_file_names.h"
#include "platform/text_file.h"
#include "transfer/frm_pro_load.h"
#include "transfer/frm_pro_save.h"

namespace {

// Every byte of every chip different from its neighbours and far from 0 and
// 255, so any step lands somewhere it can be told from the rest.
uint8_t Start_Value(int chip, int address) { return static_cast<uint8_t>((address * 7 + chip * 50) % 200 + 20); }

Ecu_Chip Chip_Of(uint8_t code)
{
    return code == Chip_Trig ? Ecu_Chip::Trig : code == Chip_Aux ? Ecu_Chip::Aux : Ecu_Chip::Fuel;
}

struct Place {
    uint8_t Chip = 0;
    int Page = -1;
};

class Screen_Joints_Test : public Program_Fixture {
protected:
    void TearDown() override
    {
        for (Program_Window* window : std::initializer_list<Program_Window*>{
                 &frm_Correct_Fuel::Instance(), &frm_Accel::Instance(), &frm_Auxillary_Maps::Instance(),
                 &frm_Configtune::Instance(), &frm_Log::Instance(), &frm_Tuner::Instance()})
            window->Unload();
        frm_File_Save::Instance().Unload();
        frm_Log_Path::Instance().Unload();
        frm_Tuner::Instance().Reset_Window_State();
        frm_Correct_Fuel::Instance().Reset_Window_State();
        frm_Auxillary_Maps::Instance().Reset_Window_State();
        frm_Accel::Instance().Reset_Window_State();
        Program_Fixture::TearDown();
    }

    void Start(Test_Ecu& ecu)
    {
        for (int chip = 0; chip < 3; ++chip)
            for (int address = 0; address < Chip_Size; ++address)
                ecu.Set_Memory(static_cast<Ecu_Chip>(chip), address, Start_Value(chip, address));
        // A six-cylinder engine the setup read finds sound: ignition divide 1,
        // trigger at 25 degrees.
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 11);
        ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
        ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 25);
        Connect_To(ecu);
        ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Display_On; }, 5000));
        ASSERT_TRUE(ecu.Wait_For_Frames(3, 3000));
        Settle(ecu);
    }

    // Serves the program until the line has been quiet of commands for a
    // few frames.
    static void Settle(Test_Ecu& ecu)
    {
        std::string seen;
        int quiet_frames = 0;
        while (quiet_frames < 6) {
            const int64_t frames = ecu.Frames_Sent();
            ASSERT_TRUE(Run_Until([&] { return ecu.Frames_Sent() > frames; }, 5000));
            const std::string now = ecu.Received();
            quiet_frames = now == seen ? quiet_frames + 1 : 0;
            seen = now;
        }
        // And the program has taken what the ECU sent meanwhile: a busy machine
        // may hold it frames behind, and the next key is then judged on an old
        // frame, as no user's key is after a glance at the screen.
        const uint64_t mark = Stream_Mark();
        Run_Until([&] { return Frame_Taken_Since(mark); }, 5000);
    }

    // A polled letter: held past one poll of the keyboard, then let go.
    static void Tap(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (!target)
            return;
        QTest::keyPress(target, key);
        Run_For(120);
        QTest::keyRelease(target, key);
        Run_For(120);
    }

    // The program's window that has the keyboard, if any.
    static Program_Window* Keys_Window()
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* window = dynamic_cast<Program_Window*>(w))
                return window;
        return nullptr;
    }
    // The program's window on top: the active tool window, else the work
    // area's active child.
    static Program_Window* Top_Window()
    {
        if (auto* tool = dynamic_cast<Program_Window*>(QApplication::activeWindow()))
            return tool;
        QMdiSubWindow* child = Main_Window().Mdi_Area()->activeSubWindow();
        return child && child->isVisible() ? dynamic_cast<Program_Window*>(child->widget()) : nullptr;
    }

    // The chip and page a window shows; none for a window that shows no page.
    static std::optional<Place> Shown_Place_Of(Program_Window* window)
    {
        if (window == &frm_Tuner::Instance())
            return Place{frm_Tuner::Instance().Keeper.Place.Chip, frm_Tuner::Instance().Keeper.Place.Page};
        for (Bar_Map_Screen* screen : {static_cast<Bar_Map_Screen*>(&frm_Correct_Fuel::Instance()),
                                       static_cast<Bar_Map_Screen*>(&frm_Accel::Instance()),
                                       static_cast<Bar_Map_Screen*>(&frm_Auxillary_Maps::Instance())})
            if (window == screen)
                return Place{screen->Keeper.Place.Chip, screen->Keeper.Place.Page};
        return std::nullopt;
    }

    // What every row ends with.
    void Check_Joint(Test_Ecu& ecu, Program_Window* expected_top, std::optional<Place> expected_place)
    {
        Settle(ecu);
        Program_Window* top = Top_Window();
        ASSERT_EQ(top, expected_top) << "on top: " << (top ? top->Caption().toStdString() : "none");
        ASSERT_EQ(Keys_Window(), top) << "the keys go to "
                                      << (Keys_Window() ? Keys_Window()->Caption().toStdString() : "no window");
        if (top == &frm_Configtune::Instance()) {
            // Its items are those of the chip its tab shows, on the configuration page.
            const uint8_t code = static_cast<uint8_t>(frm_Configtune::Instance().Chip_Code());
            EXPECT_TRUE(Run_Until(
                [&] { return Chip_Of(code) == ecu.Selected_Chip() && ecu.Page() == Config_Page; }, 5000))
                << "the screen shows chip " << int(code) << ", the ECU chip " << ecu.Chip_Code() << " page "
                << ecu.Page();
        }
        const std::optional<Place> place = Shown_Place_Of(top);
        if (expected_place) {
            ASSERT_TRUE(place);
            EXPECT_EQ(place->Chip, expected_place->Chip);
            EXPECT_EQ(place->Page, expected_place->Page);
        }
        if (!place)
            return;
        ASSERT_TRUE(Run_Until([&] { return Chip_Of(place->Chip) == ecu.Selected_Chip() && ecu.Page() == place->Page; },
                              5000))
            << "the window shows chip " << int(place->Chip) << " page " << place->Page << ", the ECU chip "
            << ecu.Chip_Code() << " page " << ecu.Page();
        // Its next step: exactly one cell, the one at the cursor, by one.
        const Ecu_Chip chip = ecu.Selected_Chip();
        const int page = ecu.Page();
        const int cursor = ecu.Cursor();
        ASSERT_LT(cursor, 64);
        const std::string before = ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel)
                                   + ecu.Chip_Image(Ecu_Chip::Aux);
        const bool tuner = top == &frm_Tuner::Instance();
        const bool ignition_half = tuner && Chip_Of(place->Chip) == Ecu_Chip::Fuel && page != Config_Page && cursor >= 32;
        Type(tuner && page == Config_Page ? Qt::Key_PageUp : Qt::Key_Up);
        const int address = static_cast<int>(chip) * Chip_Size + (page + cursor / 32) * 32 + cursor % 32;
        const int expected = static_cast<uint8_t>(before[static_cast<size_t>(address)]) + (ignition_half ? -1 : 1);
        const auto image = [&] {
            return ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel) + ecu.Chip_Image(Ecu_Chip::Aux);
        };
        EXPECT_TRUE(Run_Until([&] { return image() != before; }, 3000)) << "the step changed nothing";
        Settle(ecu);
        const std::string after = image();
        std::string changes;
        for (size_t a = 0; a < after.size(); ++a)
            if (after[a] != before[a])
                changes += std::to_string(a / Chip_Size) + " " + std::to_string(a % Chip_Size / 32) + "."
                           + std::to_string(a % 32) + " " + std::to_string(static_cast<uint8_t>(before[a])) + "->"
                           + std::to_string(static_cast<uint8_t>(after[a])) + "; ";
        EXPECT_EQ(changes, std::to_string(static_cast<int>(chip)) + " " + std::to_string(page + cursor / 32) + "."
                               + std::to_string(cursor % 32) + " "
                               + std::to_string(static_cast<uint8_t>(before[static_cast<size_t>(address)])) + "->"
                               + std::to_string(expected) + "; ");
    }
};

struct Joint_Row {
    const char* Name;
    std::function<void(Test_Ecu&)> Action;
    std::function<Program_Window*()> Top;
    std::optional<Place> Expected = std::nullopt; // the chip and page the window on top must show
};

} // namespace

TEST_F(Screen_Joints_Test, EveryScreenJoint)
{
    auto tuner = [] { return static_cast<Program_Window*>(&frm_Tuner::Instance()); };
    auto correction = [] { return static_cast<Program_Window*>(&frm_Correct_Fuel::Instance()); };
    auto accel = [] { return static_cast<Program_Window*>(&frm_Accel::Instance()); };
    auto aux = [] { return static_cast<Program_Window*>(&frm_Auxillary_Maps::Instance()); };
    auto viewer = [] { return static_cast<Program_Window*>(&frm_Log::Instance()); };
    auto save_dialog = [] { return static_cast<Program_Window*>(&frm_File_Save::Instance()); };
    auto path_dialog = [] { return static_cast<Program_Window*>(&frm_Log_Path::Instance()); };
    Write_Default_Test_Log(); // the viewer stays open only with a log to show
    const Joint_Row rows[] = {
        {"tuning screen as opened", [](Test_Ecu&) {}, tuner, Place{Chip_Fuel, 0}},
        {"F6", [](Test_Ecu&) { Type(Qt::Key_F6); }, correction, Place{Chip_Fuel, 59}},
        // Opened again, it stays on its map: the opening's page 48 is a fuel row.
        {"F6, PgDn, F6 again",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_F6);
             Settle(ecu);
             Type(Qt::Key_PageDown);
             Settle(ecu);
             Type(Qt::Key_F6);
         },
         correction, Place{Chip_Fuel, 60}},
        {"F6, F4 cancelled, F6",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_F6);
             Settle(ecu);
             Type(Qt::Key_F4);
             Settle(ecu);
             Type(Qt::Key_Escape);
             Settle(ecu);
             Type(Qt::Key_F6);
         },
         correction, Place{Chip_Fuel, 59}},
        // F7's maps are on the fuel chip, wherever the ECU was left.
        {"F8, Esc, F7",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_F8);
             Settle(ecu);
             Type(Qt::Key_Escape);
             Settle(ecu);
             Type(Qt::Key_F7);
         },
         accel, Place{Chip_Fuel, 63}},
        {"tuning screen 8 (aux configuration), F7",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_8);
             Settle(ecu);
             Type(Qt::Key_F7);
         },
         accel, Place{Chip_Fuel, 63}},
        // The tuning screen comes back where it was and takes the keys.
        {"F8, Esc",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_F8);
             Settle(ecu);
             Type(Qt::Key_Escape);
         },
         tuner, Place{Chip_Fuel, 0}},
        {"F8, PgUp, F8 again",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_F8);
             Settle(ecu);
             Type(Qt::Key_PageUp);
             Settle(ecu);
             Type(Qt::Key_F8);
         },
         aux, Place{Chip_Aux, 33}},
        // The viewer opened over the configuration page is in front, with the keys.
        {"tuning screen 6 (fuel configuration), S",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_6);
             Settle(ecu);
             Tap(Qt::Key_S);
         },
         viewer},
        // Boxes and the file box give the keys back to the dialog.
        {"F4, an existing map's name, Enter, No",
         [this](Test_Ecu& ecu) {
             script.Answer(Box_Result::No);
             const QString name = App_Path() + QStringLiteral("Maps/Kvt/old");
             ASSERT_TRUE(QDir().mkpath(App_Path() + QStringLiteral("Maps/Kvt")));
             QFile old(name + QStringLiteral(".kvt"));
             ASSERT_TRUE(old.open(QIODevice::WriteOnly));
             old.close();
             Type(Qt::Key_F4);
             Settle(ecu);
             frm_File_Save::Instance().Set_Path_Text(name);
             Type(Qt::Key_Return);
         },
         save_dialog},
        {"F4, Browse cancelled",
         [](Test_Ecu& ecu) {
             Type(Qt::Key_F4);
             Settle(ecu);
             frm_File_Save::Instance().com_Browse->click();
         },
         save_dialog},
        // (Shown as P shows it, without the command that waits for its closing.)
        {"P, an invalid path, Enter",
         [](Test_Ecu& ecu) {
             frm_Log_Path::Instance().Show_Window();
             Settle(ecu);
             frm_Log_Path::Instance().Set_Path_Text(QStringLiteral("/proc/no/such/folder/Ostrevane.osl"));
             Type(Qt::Key_Return);
         },
         path_dialog},
    };
    for (const Joint_Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Test_Ecu ecu;
        Start(ecu);
        if (Connection.Connection_State != State_Connected || !frm_Tuner::Instance().Display_On)
            return; // no row can run without a connection
        row.Action(ecu);
        Check_Joint(ecu, row.Top(), row.Expected);
        TearDown();
    }
}

// Offline, the maps saved to files and loaded back leave the simulated ECU on
// the page the tuning screen shows: its next Up changes that page's cell alone.
TEST_F(Screen_Joints_Test, OfflineTransfersLeaveTheSimulatedEcuWhereTheScreenIs)
{
    Start_Program();
    Main_Window().Go_Offline();
    ASSERT_NE(objPortSim, nullptr);
    ASSERT_TRUE(Run_Until([] { return frm_Tuner::Instance().Display_On; }, 5000));
    const QString base = App_Path() + QStringLiteral("Maps/Kvt/offline");
    const auto memory = [] {
        std::string bytes;
        for (int i = 0; i < Sim_Memory_Size; ++i)
            bytes += static_cast<char>(objPortSim->getDataValue(i));
        return bytes;
    };
    for (const Qt::Key key : {Qt::Key_F4, Qt::Key_F3}) {
        SCOPED_TRACE(key == Qt::Key_F4 ? "F4" : "F3");
        Type(key);
        File_Dialog_Frame& dialog = key == Qt::Key_F4 ? static_cast<File_Dialog_Frame&>(frm_File_Save::Instance())
                                                      : static_cast<File_Dialog_Frame&>(frm_File_Load::Instance());
        ASSERT_TRUE(Run_Until([&] { return dialog.isVisible(); }, 5000));
        dialog.Set_Path_Text(base);
        Type(Qt::Key_Return);
        ASSERT_TRUE(Run_Until([&] { return !dialog.Is_Loaded(); }, 30000));
        Run_For(300);
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        const QStringList files = QDir(App_Path() + QStringLiteral("Maps/Kvt")).entryList({QStringLiteral("offline.*")});
        EXPECT_FALSE(files.isEmpty());
        EXPECT_TRUE(frm_Pro_Save::Instance().Last_Outcome() == Transfer_Window::Outcome::Completed);
        if (key == Qt::Key_F3) {
            EXPECT_TRUE(frm_Pro_Load::Instance().Last_Outcome() == Transfer_Window::Outcome::Completed);
        }
        frm_Tuner& tuner = frm_Tuner::Instance();
        ASSERT_EQ(Keys_Window(), &tuner);
        ASSERT_TRUE(Run_Until(
            [&] {
                return Live_Frame.Page_Echo == tuner.Keeper.Place.Page && Live_Frame.Page_Echo != Config_Page;
            },
            5000))
            << "the screen shows page " << tuner.Keeper.Place.Page << ", the simulated ECU "
            << int(Live_Frame.Page_Echo);
        const std::string before = memory();
        const int page = Live_Frame.Page_Echo;
        const int cursor = Live_Frame.Cursor_Cell;
        ASSERT_LT(cursor, 32); // the fuel half: Up raises
        Type(Qt::Key_Up);
        ASSERT_TRUE(Run_Until([&] { return memory() != before; }, 3000));
        Run_For(300);
        const std::string after = memory();
        std::string changes;
        for (size_t a = 0; a < after.size(); ++a)
            if (after[a] != before[a])
                changes += std::to_string(a) + " " + std::to_string(static_cast<uint8_t>(before[a])) + "->"
                           + std::to_string(static_cast<uint8_t>(after[a])) + "; ";
        const size_t at = static_cast<size_t>(64 * page + cursor);
        EXPECT_EQ(changes, std::to_string(at) + " " + std::to_string(static_cast<uint8_t>(before[at])) + "->"
                               + std::to_string(static_cast<uint8_t>(before[at]) + 1) + "; ");
    }
}

namespace {

using Images = std::vector<std::string>; // trig, fuel, aux

Images Images_Of(const Test_Ecu& ecu)
{
    return {ecu.Chip_Image(Ecu_Chip::Trig), ecu.Chip_Image(Ecu_Chip::Fuel), ecu.Chip_Image(Ecu_Chip::Aux)};
}

// The bytes that differ, as "chip page.cell before->after".
std::string Changes(const Images& expected, const Images& found)
{
    std::string out;
    for (size_t chip = 0; chip < expected.size(); ++chip)
        for (size_t a = 0; a < expected[chip].size() && a < found[chip].size(); ++a)
            if (expected[chip][a] != found[chip][a])
                out += std::to_string(chip) + ' ' + std::to_string(a / 32) + '.' + std::to_string(a % 32) + ' '
                       + std::to_string(static_cast<uint8_t>(expected[chip][a])) + "->"
                       + std::to_string(static_cast<uint8_t>(found[chip][a])) + "; ";
    return out;
}

// The commands the ECU received, with each chip write's data left out (it
// may hold any byte).
std::string Commands_Of(const std::string& received)
{
    std::string out;
    for (size_t i = 0; i < received.size(); ++i) {
        out += received[i];
        if (received[i] == 'O')
            i += Chip_Size;
    }
    return out;
}

struct Interloper {
    const char* Name;
    std::function<void()> Act;
};

struct During_Row {
    const char* Name;
    std::function<void(Test_Ecu&)> Prepare; // up to the last step before the operation
    std::function<void(Test_Ecu&)> Run;     // starts the operation; may return only at its end
    std::vector<Interloper> Keys;           // in turn, while the operation holds the line
    // The commands the interlopers would send that the operation never sends.
    std::string Foreign;
    std::function<void(Images&)> Leaves; // what the operation leaves in the memories
    std::function<Program_Window*()> Top;
    std::optional<Place> Expected = std::nullopt;
    std::function<void(Test_Ecu&)> Also = nullptr; // what else the operation must have left
    // The held bytes are checked up to this command; the setup read after a
    // configuration write's "J" is the write's own, and selects chips itself.
    char Checked_Until = 0;
};

} // namespace

TEST_F(Screen_Joints_Test, KeysAndMenusDuringALongOperation)
{
    auto tuner = [] { return static_cast<Program_Window*>(&frm_Tuner::Instance()); };
    auto config = [] { return static_cast<Program_Window*>(&frm_Configtune::Instance()); };
    // Each row's own files, none of them there before the row (no overwrite question).
    const auto set = [](const char* name) { return App_Path() + QStringLiteral("Maps/Kvt/") + QLatin1String(name); };
    const auto none_yet = [](const char* name) {
        QDir folder(App_Path() + QStringLiteral("Maps/Kvt"));
        for (const QString& file : folder.entryList({QLatin1String(name) + QStringLiteral(".*")}))
            folder.remove(file);
    };
    int chosen = -1; // the value a configuration row's editor was given
    Images load_images;
    const auto open_config = [&chosen](Test_Ecu& ecu, int tab, const char* editor) {
        for (int byte : {0, 2, 4, 12, 13, 14, 19}) // trig items inside their editors' ranges
            ecu.Set_Memory(Ecu_Chip::Trig, 62 * 32 + byte, 1);
        Type(Qt::Key_F5);
        ASSERT_TRUE(Run_Until([] { return frm_Configtune::Instance().isVisible(); }, 5000));
        Settle(ecu);
        frm_Configtune& screen = frm_Configtune::Instance();
        if (tab != 0) {
            screen.SSTab->setCurrentIndex(tab);
            Settle(ecu);
        }
        Key_Desc* list = screen.List(QString::fromLatin1(editor));
        ASSERT_NE(list, nullptr);
        list->List()->setFocus();
        QTest::keyClick(list->List(), Qt::Key_End); // far: many steps
        chosen = list->var_Raw();
        ecu.Set_Lag_Frames(5); // each step waits for frames: keys come between
    };
    const auto dialog_enter = [&set](File_Dialog_Frame& dialog, const char* name) {
        return [&dialog, &set, name](Test_Ecu& ecu) {
            ASSERT_TRUE(Run_Until([&] { return dialog.isVisible(); }, 5000));
            Settle(ecu);
            dialog.Set_Path_Text(set(name));
            Type(Qt::Key_Return);
            ASSERT_TRUE(Run_Until([&] { return !dialog.Is_Loaded(); }, 60000));
        };
    };
    // What a user does while a long operation runs: a key to whichever
    // window has the keyboard (the main window's, when a transfer window has
    // it), a polled letter, or a menu command.
    const auto target = [] {
        QWidget* widget = QApplication::focusWidget();
        if (!widget || widget->window() != &Main_Window())
            widget = Main_Window().focusWidget();
        return widget ? widget : static_cast<QWidget*>(&Main_Window());
    };
    const auto Key = [&target](const char* name, Qt::Key key) {
        return Interloper{name, [key, &target] { QTest::keyClick(target(), key); }};
    };
    const auto Polled = [&target](const char* name, Qt::Key key) {
        return Interloper{name, [key, &target] {
                              QTest::keyPress(target(), key);
                              Run_For(120);
                              QTest::keyRelease(target(), key);
                          }};
    };
    const auto Menu = [](const char* name, QAction* frm_Main::*action) {
        return Interloper{name, [action] { (Main_Window().*action)->trigger(); }};
    };
    const std::vector<Interloper> keys = {
        Key("F5", Qt::Key_F5),     Key("F6", Qt::Key_F6),         Key("F7", Qt::Key_F7),
        Key("F8", Qt::Key_F8),     Key("Up", Qt::Key_Up),         Key("Insert", Qt::Key_Insert),
        Key("Esc", Qt::Key_Escape), Polled("F", Qt::Key_F),       Menu("Auxillary Maps", &frm_Main::submnu_Auxillary_Maps),
    };
    // A polled letter held down across the end of a write that closes or
    // keeps its screen acts once the line is free, as it should: those rows
    // take the keys without it (the others show polled letters refused).
    std::vector<Interloper> keys_unpolled;
    for (const Interloper& key : keys)
        if (std::string(key.Name) != "F")
            keys_unpolled.push_back(key);
    const During_Row rows[] = {
        {"Apply on the Setup tab",
         [&](Test_Ecu& ecu) { open_config(ecu, 0, "key_Cylinders"); },
         [](Test_Ecu&) { QTest::mouseClick(frm_Configtune::Instance().com_Apply, Qt::LeftButton); },
         keys_unpolled, "YWXE",
         [&](Images& m) { m[1][62 * 32] = static_cast<char>(chosen); }, [] { return nullptr; }, std::nullopt, nullptr,
         'J'},
        {"D on the Trigger tab",
         [&](Test_Ecu& ecu) { open_config(ecu, 1, "Key_Config_T2"); },
         [](Test_Ecu&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_D); },
         keys_unpolled, "YWXE",
         [&](Images& m) { m[0][62 * 32 + 2] = static_cast<char>(chosen); }, config, std::nullopt, nullptr, 'J'},
        {"F3, a three-chip set",
         [&set, &load_images](Test_Ecu& ecu) {
             // Every byte of the set differs from the ECU's but on the
             // configuration pages, which keep the engine the setup read finds.
             load_images = Images_Of(ecu);
             ASSERT_TRUE(QDir().mkpath(App_Path() + QStringLiteral("Maps/Kvt")));
             const Map_File_Kind kinds[] = {Map_File_Kind::Trig, Map_File_Kind::Fuel, Map_File_Kind::Aux};
             QString name = set("load");
             for (size_t chip = 0; chip < 3; ++chip) {
                 std::string& image = load_images[chip];
                 for (size_t a = 0; a < 62 * 32; ++a)
                     image[a] = static_cast<char>(static_cast<uint8_t>(image[a]) + 3);
                 name = Map_File_Name(name, kinds[chip]); // each from the one before, as the dialog names them
                 Write_Map_File(name, image);
                 image = As_Stored_By_Ecu(image);
             }
             Type(Qt::Key_F3);
         },
         dialog_enter(frm_File_Load::Instance(), "load"), keys, "IDUBEQNRLK", [&](Images& m) { m = load_images; }, tuner,
         Place{Chip_Fuel, 0}},
        {"F4",
         [&none_yet](Test_Ecu&) {
             none_yet("save");
             Type(Qt::Key_F4);
         }, dialog_enter(frm_File_Save::Instance(), "save"), keys, "IDUBEQNRLK",
         [](Images&) {}, tuner, Place{Chip_Fuel, 0},
         [&set](Test_Ecu& ecu) {
             // Each file holds its own chip.
             const Map_File_Kind kinds[] = {Map_File_Kind::Trig, Map_File_Kind::Fuel, Map_File_Kind::Aux};
             const Images images = Images_Of(ecu);
             QString name = set("save");
             for (size_t chip = 0; chip < 3; ++chip) {
                 name = Map_File_Name(name, kinds[chip]);
                 QFile file(name);
                 ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
                 EXPECT_TRUE(file.readAll()
                             == Byte_Lines_Text(reinterpret_cast<const uint8_t*>(images[chip].data()), images[chip].size()))
                     << name.toStdString();
             }
         }},
        {"the ECU-log upload",
         [&none_yet](Test_Ecu& ecu) {
             none_yet("log");
             ecu.Set_Log_Buffer(std::string(4096, 'l'));
             Main_Window().submenu_Data_Log->trigger();
         },
         dialog_enter(frm_Log_Save::Instance(), "log"), keys, "IDUBEQNRLK", [](Images&) {}, tuner},
        // The tuning screen's own keys end its ramp: these are the others'.
        {"a ramp on the tuning screen",
         [](Test_Ecu& ecu) {
             const uint8_t start[] = {10, 60, 3, 33, 20};
             for (int i = 0; i < 5; ++i)
                 ecu.Set_Cell(Ecu_Chip::Fuel, 0, 3 + i, start[i]);
             for (const int cursor : {3, 7}) {
                 // With the program's own command: the link takes only frames
                 // that show what the program asked for.
                 ASSERT_TRUE(Send_Command(Cell_Command_Table[static_cast<size_t>(cursor)]));
                 ASSERT_TRUE(Run_Until([&] { return Live_Frame.Cursor_Cell == cursor; }, 5000));
                 Settle(ecu);
                 Type(Qt::Key_Space);
             }
         },
         [](Test_Ecu&) { Type(Qt::Key_R); },
         {Key("F5", Qt::Key_F5), Key("F6", Qt::Key_F6), Key("F7", Qt::Key_F7), Key("F8", Qt::Key_F8),
          Menu("Auxillary Maps", &frm_Main::submnu_Auxillary_Maps), Menu("Configuration", &frm_Main::submnu_Config)},
         "YWXCE",
         [](Images& m) {
             const uint8_t ramp[] = {10, 12, 15, 18, 20};
             for (int i = 0; i < 5; ++i)
                 m[1][static_cast<size_t>(3 + i)] = static_cast<char>(ramp[i]);
         },
         tuner, Place{Chip_Fuel, 0}},
    };
    for (const During_Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The keys and menus served between a transfer's bytes may hold the
        // program up for seconds on a busy machine: an ECU that waits for
        // its next question that long.
        Test_Ecu_Options options;
        options.Bulk_Timeout_Ms = 15000;
        Test_Ecu ecu(options);
        Start(ecu);
        if (Connection.Connection_State != State_Connected || !frm_Tuner::Instance().Display_On)
            return; // no row can run without a connection
        row.Prepare(ecu);
        if (HasFatalFailure())
            return;
        Images expected = Images_Of(ecu);
        row.Leaves(expected);
        script.Clear();
        ecu.Clear_Received();
        // Each tick while the line is held: the next interloper, and the
        // mark up to which the ECU's bytes came while it was held.
        size_t pressed = 0;
        size_t held_until = 0;
        bool acting = false;
        std::string pressed_names;
        QTimer keys_timer;
        keys_timer.setInterval(10);
        QObject::connect(&keys_timer, &QTimer::timeout, [&] {
            if (!Line_Held() || acting)
                return;
            held_until = ecu.Received().size();
            if (pressed >= 3 * row.Keys.size())
                return;
            acting = true;
            const Interloper& key = row.Keys[pressed % row.Keys.size()];
            pressed_names += std::string(key.Name) + ' ';
            key.Act();
            ++pressed;
            acting = false;
            if (Line_Held())
                held_until = ecu.Received().size();
        });
        keys_timer.start();
        row.Run(ecu);
        ASSERT_TRUE(Run_Until([] { return !Line_Held(); }, 60000));
        keys_timer.stop();
        ecu.Set_Lag_Frames(0);
        EXPECT_GT(pressed, 0u);
        EXPECT_GE(script.Beeps(), 1) << pressed_names;
        std::string held = Commands_Of(ecu.Received().substr(0, held_until));
        if (row.Checked_Until != 0)
            held = held.substr(0, held.find(row.Checked_Until));
        EXPECT_EQ(held.find_first_of(row.Foreign), std::string::npos)
            << "while the line was held: " << held << " (keys: " << pressed_names << ")";
        Settle(ecu);
        EXPECT_EQ(Changes(expected, Images_Of(ecu)), "") << pressed_names;
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        if (row.Also)
            row.Also(ecu);
        Check_Joint(ecu, row.Top(), row.Expected);
        TearDown();
    }
}
