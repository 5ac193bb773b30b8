// What the real ECU and its line do on their own, each landing in the middle
// of something the user started: a reset, the ECU moving its cursor or
// changing cells by itself, bytes lost or added, a slow round trip, a burst
// of babble. Whatever it was, the ECU's memory ends holding exactly what the
// user asked and nothing else (or, where the operation stopped, a box says
// so), the connection holds, and the screen the user worked on stays open.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "configuration/configtune_fixture.h"
#include "ecu/line_hold.h"
#include "map_screens/load_follow.h"
#include "support/dialog_test_support.h"
#include "support/map_files.h"
#include "support/settle_watch.h"
#include "platform/text_file.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"
#include "transfer/frm_pro_load.h"
#include "transfer/map_file_names.h"

namespace {

using Chip_Images = std::vector<std::string>; // trig, fuel, aux

constexpr int Config_Page = 62;
// Frames in a row with nothing sent and nothing changed before a row looks
// at the end state: about half a second of the line, and more than the
// program's own patience with frames (auto-follow waits 16).
constexpr uint64_t Quiet_Frames = 30;

class Line_Events_Test : public Configtune_Fixture {
protected:
    void SetUp() override
    {
        Configtune_Fixture::SetUp();
        Dialog_Test_Support::Clear_Recent(); // the file dialogs open on an empty name box
    }
    void TearDown() override
    {
        frm_File_Save::Instance().Unload();
        frm_File_Load::Instance().Unload();
        frm_Log_Save::Instance().Unload();
        Configtune_Fixture::TearDown();
        Dialog_Test_Support::Clear_Recent();
    }

public:
    using Configtune_Fixture::Changes;
    using Configtune_Fixture::script;
    using Configtune_Fixture::Images;
    using Configtune_Fixture::Main_Window;
    using Configtune_Fixture::Press;
    using Configtune_Fixture::Press_F5;
    using Configtune_Fixture::Run_Frames;
    using Configtune_Fixture::Run_Until;
    using Configtune_Fixture::Screen;
    using Configtune_Fixture::Show;
    using Configtune_Fixture::Shown;
    using Configtune_Fixture::Type;

    // A configuration the setup read finds sound, with every Setup item
    // inside its range.
    static void Sound_Setup(Test_Ecu& ecu)
    {
        const std::pair<int, uint8_t> bytes[] = {{2, 100}, {3, 2},  {4, 100}, {5, 64},  {6, 64},  {8, 1},
                                                 {10, 1},  {13, 4}, {17, 10}, {20, 7},  {22, 100}, {23, 2},
                                                 {25, 85}, {28, 2}, {30, 64}, {31, 1},  {32, 16}, {33, 100},
                                                 {38, 1},  {40, 1}, {41, 1},  {42, 1}};
        for (const auto& [byte, value] : bytes)
            ecu.Set_Memory(Ecu_Chip::Fuel, Config_Page * 32 + byte, value);
    }

    // The cylinders one entry on and the RPM limit at the top of its range
    // on the Setup tab; `expected` gets what a write of them leaves.
    static void Edit_Setup(Chip_Images& expected)
    {
        Key_Desc* cylinders = Screen().List(QStringLiteral("key_Cylinders"));
        QTest::keyClick(cylinders->List(), Qt::Key_PageDown);
        ASSERT_NE(cylinders->var_Raw(), 11);
        Screen().Numeric(QStringLiteral("key_Max_Rpm"))->var_Raw(245);
        expected[1][Config_Page * 32] = static_cast<char>(cylinders->var_Raw());
        expected[1][Config_Page * 32 + 4] = static_cast<char>(245);
    }

    // Marks cells 3 and 7 of page 2 for a ramp, the cells between far from
    // the line; R then ramps them to 10 12 15 18 20.
    void Mark_Ramp(Test_Ecu& ecu)
    {
        const uint8_t start[] = {10, 60, 3, 33, 20};
        for (int i = 0; i < 5; ++i)
            ecu.Set_Cell(Ecu_Chip::Fuel, 2, 3 + i, start[i]);
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 2, 90); // outside the ramp
        ecu.Set_Cell(Ecu_Chip::Fuel, 2, 8, 90);
        ASSERT_NO_FATAL_FAILURE(Show(ecu, 2, 3));
        Press(Qt::Key_Space);
        ASSERT_NO_FATAL_FAILURE(Show(ecu, 2, 7));
        Press(Qt::Key_Space);
        ASSERT_TRUE(Tuner().Ramp.Mark(4));
        ASSERT_TRUE(Tuner().Ramp.Mark(8));
    }

    QTemporaryDir dir;
};

// Something the user does, from a connected program with the tuning screen up.
struct Operation {
    const char* Name;
    // The command byte, and which of them (counted from the start), at which
    // the event lands.
    char Trigger;
    int Nth;
    int Page; // the fuel page it shows
    // Brings the program to where the user starts it; `expected` gets what
    // the ECU's chips hold once it has done what the user asks.
    std::function<void(Line_Events_Test&, Test_Ecu&, Chip_Images& expected)> Prepare;
    // Does it, and returns once it has ended.
    std::function<void(Line_Events_Test&, Test_Ecu&)> Run;
    // The fuel addresses it may leave part way, with their start values.
    std::vector<int> Cells;
    // The screen the user worked on is still open, and shows the work done.
    std::function<bool(Test_Ecu&)> Screen_Open;
    // What the box of a stop names (empty: any box).
    QString Stop_Named = {};
    // It shows the ECU's page, following it where it moves by itself: the
    // status bar says so, and for a single key that says enough.
    bool Follows = false;
    // What the box of a stop that changed nothing in the ECU names (a read
    // into a file that stopped before it wrote any); empty: there is none.
    QString Stop_Unchanged = {};
};

// Something the ECU or its line does by itself, at the operation's trigger.
struct Event {
    const char* Name;
    bool Place_Moved; // the ECU shows another place afterwards
    std::function<void(Test_Ecu&, const Operation&)> Do;
};

const Operation Cell_Step{
    "Up on the tuning screen", 'I', 1, 5,
    [](Line_Events_Test& t, Test_Ecu& ecu, Chip_Images& expected) {
        ASSERT_NO_FATAL_FAILURE(t.Show(ecu, 5, 9));
        expected[1][5 * 32 + 9] = static_cast<char>(ecu.Memory(Ecu_Chip::Fuel, 5 * 32 + 9) + 1);
    },
    [](Line_Events_Test&, Test_Ecu& ecu) {
        const int value = ecu.Memory(Ecu_Chip::Fuel, 5 * 32 + 9);
        Line_Events_Test::Press(Qt::Key_Up);
        Line_Events_Test::Run_Until([&] { return ecu.Memory(Ecu_Chip::Fuel, 5 * 32 + 9) != value; }, 3000);
    },
    {5 * 32 + 9},
    [](Test_Ecu&) { return frm_Tuner::Instance().Is_Loaded() && frm_Tuner::Instance().Display_On; },
    {},
    true};

const Operation Ramp{
    "a ramp on the tuning screen", 'D', 3, 2,
    [](Line_Events_Test& t, Test_Ecu& ecu, Chip_Images& expected) {
        ASSERT_NO_FATAL_FAILURE(t.Mark_Ramp(ecu));
        expected = Line_Events_Test::Images(ecu);
        const char target[] = {10, 12, 15, 18, 20};
        for (int i = 0; i < 5; ++i)
            expected[1][2 * 32 + 3 + i] = target[i];
    },
    [](Line_Events_Test&, Test_Ecu&) {
        Line_Events_Test::Press(Qt::Key_R);
        EXPECT_TRUE(Line_Events_Test::Run_Until([] { return !frm_Tuner::Instance().Ramp.Ramp_Active; }, 60000))
            << "the ramp never ended";
    },
    {2 * 32 + 3, 2 * 32 + 4, 2 * 32 + 5, 2 * 32 + 6, 2 * 32 + 7},
    [](Test_Ecu&) { return frm_Tuner::Instance().Is_Loaded() && frm_Tuner::Instance().Display_On; },
    QStringLiteral("The ramp stopped at cell "),
    true};

const Operation Follow_Load{
    "auto-follow load", 'R', 2, 2,
    [](Line_Events_Test& t, Test_Ecu& ecu, Chip_Images&) {
        ecu.Set_Live_Byte(Frame_Byte::Load_Site, 12);
        ASSERT_NO_FATAL_FAILURE(t.Show(ecu, 2, 40));
    },
    [](Line_Events_Test&, Test_Ecu& ecu) {
        Line_Events_Test::Press(Qt::Key_2);
        EXPECT_TRUE(frm_Tuner::Instance().Auto_Load_On);
        // It follows the load column (12) in the half the cursor is in,
        // whatever came between.
        EXPECT_TRUE(Line_Events_Test::Run_Until([&] { return ecu.Cursor() % 32 == 12; }, 5000)) << ecu.Cursor();
        Line_Events_Test::Run_Frames(ecu, 3 * Load_Follow::Patience_Frames);
        EXPECT_EQ(ecu.Cursor() % 32, 12) << ecu.Cursor();
        Line_Events_Test::Press(Qt::Key_2);
        EXPECT_FALSE(frm_Tuner::Instance().Auto_Load_On);
    },
    {},
    [](Test_Ecu&) { return frm_Tuner::Instance().Is_Loaded() && frm_Tuner::Instance().Display_On; },
    {},
    true};

const Operation Apply{
    "Apply in F5", 'U', 4, Config_Page,
    [](Line_Events_Test&, Test_Ecu&, Chip_Images& expected) {
        ASSERT_NO_FATAL_FAILURE(Line_Events_Test::Press_F5());
        ASSERT_NO_FATAL_FAILURE(Line_Events_Test::Edit_Setup(expected));
    },
    [](Line_Events_Test&, Test_Ecu&) {
        QTest::mouseClick(Line_Events_Test::Screen().com_Apply, Qt::LeftButton);
        Line_Events_Test::Run_Until([] { return !Line_Held(); }, 30000);
    },
    {Config_Page * 32, Config_Page * 32 + 4},
    // Closed once written and kept, else open with the edits.
    [](Test_Ecu& ecu) { return ecu.Keep_Config_Count() > 0 || Line_Events_Test::Screen().Is_Loaded(); },
    QStringLiteral(" (Setup tab)")};

const Operation D_Key{
    "D in F5", 'U', 4, Config_Page,
    [](Line_Events_Test&, Test_Ecu&, Chip_Images& expected) {
        ASSERT_NO_FATAL_FAILURE(Line_Events_Test::Press_F5());
        ASSERT_NO_FATAL_FAILURE(Line_Events_Test::Edit_Setup(expected));
    },
    [](Line_Events_Test&, Test_Ecu&) {
        QTest::keyClick(Line_Events_Test::Screen().List(QStringLiteral("key_Cylinders"))->List(), Qt::Key_D);
        Line_Events_Test::Run_Until([] { return !Line_Held(); }, 30000);
    },
    {Config_Page * 32, Config_Page * 32 + 4},
    [](Test_Ecu&) { return Line_Events_Test::Screen().Is_Loaded(); },
    QStringLiteral(" (Setup tab)")};

const Operation Open_F5{
    "opening F5", 'C', 1, Config_Page, [](Line_Events_Test&, Test_Ecu&, Chip_Images&) {},
    [](Line_Events_Test&, Test_Ecu&) { Line_Events_Test::Press_F5(); }, {},
    [](Test_Ecu&) {
        return Line_Events_Test::Screen().Is_Loaded()
               && Line_Events_Test::Shown("key_Cylinders") == QStringLiteral("6 Cyl Seq INJ and Phased IGN");
    }};

const Operation Save_F4{
    "F4 save", 'G', 2, 2,
    [](Line_Events_Test& t, Test_Ecu& ecu, Chip_Images&) { ASSERT_NO_FATAL_FAILURE(t.Show(ecu, 2, 5)); },
    [](Line_Events_Test& t, Test_Ecu& ecu) {
        const Map_File_Kind kinds[] = {Map_File_Kind::Trig, Map_File_Kind::Fuel, Map_File_Kind::Aux};
        for (Map_File_Kind kind : kinds) // what an earlier row saved
            QFile::remove(t.dir.filePath(QStringLiteral("save") + Map_File_Extension(kind)));
        Line_Events_Test::Type(Qt::Key_F4);
        File_Dialog_Frame& dialog = frm_File_Save::Instance();
        ASSERT_TRUE(Line_Events_Test::Run_Until([&] { return dialog.isActiveWindow(); }, 5000));
        QTest::mouseClick(dialog.cmb_Recent, Qt::LeftButton);
        QTest::keyClicks(dialog.cmb_Recent, t.dir.filePath(QStringLiteral("save")));
        Line_Events_Test::Type(Qt::Key_Return);
        EXPECT_TRUE(Line_Events_Test::Run_Until([&] { return !dialog.Is_Loaded() && !Line_Held(); }, 60000));
        // Saved without a word, every file holds its chip; stopped, the
        // files saved hold theirs and there is no other.
        for (int chip = 0; chip < 3; ++chip) {
            QFile file(t.dir.filePath(QStringLiteral("save") + Map_File_Extension(kinds[chip])));
            if (!file.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(t.script.Boxes().empty()) << "not saved: " << file.fileName().toStdString();
                continue;
            }
            const std::string image = ecu.Chip_Image(static_cast<Ecu_Chip>(chip));
            EXPECT_EQ(file.readAll(), Byte_Lines_Text(reinterpret_cast<const uint8_t*>(image.data()), image.size()))
                << file.fileName().toStdString();
        }
    },
    {},
    [](Test_Ecu&) { return frm_Tuner::Instance().Is_Loaded() && frm_Tuner::Instance().Display_On; },
    {},
    false,
    QStringLiteral(". Nothing was written to ")};

// A byte the load sends only inside the fuel chip's data, at Load_Mark.
constexpr char Load_Trigger = static_cast<char>(0xA5);
constexpr int Load_Mark = 20 * 32;

const Operation Load_F3{
    "F3 load", Load_Trigger, 1, 2,
    // The trig and aux files hold what their chips hold; the fuel file
    // differs on page 20, from the trigger byte on.
    [](Line_Events_Test& t, Test_Ecu& ecu, Chip_Images& expected) {
        ASSERT_NO_FATAL_FAILURE(t.Show(ecu, 2, 5));
        for (int i = 0; i < 8; ++i)
            expected[1][Load_Mark + i] = static_cast<char>(static_cast<uint8_t>(Load_Trigger) + 3 * i);
        const Map_File_Kind kinds[] = {Map_File_Kind::Trig, Map_File_Kind::Fuel, Map_File_Kind::Aux};
        for (int chip = 0; chip < 3; ++chip) {
            std::string& image = expected[static_cast<size_t>(chip)];
            ASSERT_EQ(std::count(image.begin(), image.end(), Load_Trigger), chip == 1 ? 1 : 0);
            Write_Map_File(t.dir.filePath(QStringLiteral("load") + Map_File_Extension(kinds[chip])), image);
            image = As_Stored_By_Ecu(image);
        }
    },
    [](Line_Events_Test& t, Test_Ecu&) {
        Line_Events_Test::Type(Qt::Key_F3);
        File_Dialog_Frame& dialog = frm_File_Load::Instance();
        ASSERT_TRUE(Line_Events_Test::Run_Until([&] { return dialog.isActiveWindow(); }, 5000));
        QTest::mouseClick(dialog.cmb_Recent, Qt::LeftButton);
        QTest::keyClicks(dialog.cmb_Recent, t.dir.filePath(QStringLiteral("load.kva")));
        Line_Events_Test::Type(Qt::Key_Return);
        EXPECT_TRUE(Line_Events_Test::Run_Until([&] { return !dialog.Is_Loaded() && !Line_Held(); }, 60000));
    },
    {Load_Mark, Load_Mark + 1, Load_Mark + 2, Load_Mark + 3, Load_Mark + 4, Load_Mark + 5, Load_Mark + 6, Load_Mark + 7},
    [](Test_Ecu&) { return frm_Tuner::Instance().Is_Loaded() && frm_Tuner::Instance().Display_On; },
    QStringLiteral("The fuel chip may be incomplete.")};

// Upload Datalogging: the ECU's log into a file.
const Operation Upload{
    "the ECU-log upload", 'P', 1, 2,
    [](Line_Events_Test& t, Test_Ecu& ecu, Chip_Images&) {
        std::string log(Ecu_Log_Size, '\0');
        for (size_t i = 0; i < log.size(); ++i)
            log[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
        ecu.Set_Log_Buffer(log);
        ASSERT_NO_FATAL_FAILURE(t.Show(ecu, 2, 5));
    },
    [](Line_Events_Test& t, Test_Ecu& ecu) {
        const QString name = t.dir.filePath(QStringLiteral("log.kvl"));
        QFile::remove(name);
        Line_Events_Test::Main_Window().submenu_Data_Log->trigger();
        File_Dialog_Frame& dialog = frm_Log_Save::Instance();
        ASSERT_TRUE(Line_Events_Test::Run_Until([&] { return dialog.isActiveWindow(); }, 5000)) << t.script.Box_Texts();
        QTest::mouseClick(dialog.cmb_Recent, Qt::LeftButton);
        QTest::keyClicks(dialog.cmb_Recent, name);
        Line_Events_Test::Type(Qt::Key_Return);
        EXPECT_TRUE(Line_Events_Test::Run_Until([&] { return !dialog.Is_Loaded() && !Line_Held(); }, 120000));
        // The whole log, or no file and a box.
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(t.script.Boxes().empty()) << "no log and no word";
            return;
        }
        const std::string log = ecu.Log_Buffer();
        EXPECT_EQ(file.readAll(), Byte_Lines_Text(reinterpret_cast<const uint8_t*>(log.data()), log.size()));
    },
    {},
    [](Test_Ecu&) { return frm_Tuner::Instance().Is_Loaded() && frm_Tuner::Instance().Display_On; },
    {},
    false,
    QStringLiteral(". Nothing was written to ")};

std::string Random_Bytes(std::mt19937& random, size_t count)
{
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

const Event Reset{"a reset", true, {}}; // armed on the trigger itself, below
const Event Cursor_Moved{"the ECU moving its cursor", true, [](Test_Ecu& ecu, const Operation&) { ecu.Set_Cursor(20); }};
const Event Cells_Changing{"cells changing by themselves", false, [](Test_Ecu& ecu, const Operation& op) {
                               ecu.Set_Self_Changing_Cells(Ecu_Chip::Fuel, op.Page, 2);
                           }};
const Event Bytes_Lost{"two bytes lost", false, [](Test_Ecu& ecu, const Operation&) { ecu.Drop_Next_Bytes(2); }};
const Event Bytes_Inserted{"three bytes inserted", false,
                           [](Test_Ecu& ecu, const Operation&) { ecu.Insert_Before_Next_Frame(std::string("\x07\x1eT", 3)); }};
const Event Lag{"a round trip of a second", false, [](Test_Ecu& ecu, const Operation&) { ecu.Set_Lag_Ms(1000); }};
const Event Babble{"a second of babble", false, [](Test_Ecu& ecu, const Operation&) {
                       std::mt19937 random(7);
                       const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                       while (std::chrono::steady_clock::now() < end) {
                           ecu.Insert_Before_Next_Frame(Random_Bytes(random, 150));
                           ecu.Wait_For_Frames(1, 500);
                       }
                   }};

struct Row {
    const Operation* Op;
    const Event* Ev;
};

const Row Rows[] = {
    {&Cell_Step, &Reset},
    {&Open_F5, &Reset},
    {&Follow_Load, &Reset},
    {&Cell_Step, &Cursor_Moved},
    {&Follow_Load, &Cursor_Moved},
    {&Cell_Step, &Cells_Changing},
    {&Cell_Step, &Bytes_Lost},
    {&Cell_Step, &Bytes_Inserted},
    {&Ramp, &Bytes_Lost},
    {&Ramp, &Bytes_Inserted},
    {&Apply, &Bytes_Lost},
    {&Apply, &Bytes_Inserted},
    {&D_Key, &Bytes_Lost},
    {&Open_F5, &Bytes_Inserted},
    {&Cell_Step, &Lag},
    {&Ramp, &Lag},
    {&Follow_Load, &Lag},
    {&Cell_Step, &Babble},
    {&Ramp, &Babble},
    {&Follow_Load, &Babble},
    {&Apply, &Babble},
    {&D_Key, &Babble},
    {&Save_F4, &Babble},
    {&Open_F5, &Babble},
    {&Save_F4, &Reset},
    {&Save_F4, &Bytes_Lost},
    {&Load_F3, &Reset},
    {&Load_F3, &Bytes_Lost},
    {&Upload, &Reset},
    {&Upload, &Bytes_Lost},
    {&Ramp, &Reset},
    {&Ramp, &Cursor_Moved},
    {&Ramp, &Cells_Changing},
    {&Apply, &Cursor_Moved},
};


// Where the event lands: a thread that waits for the operation's nth trigger
// byte on the line, then does it.
class Event_At_Trigger {
public:
    Event_At_Trigger(Test_Ecu& ecu, const Operation& op, const Event& ev) : reset_(&ev == &Reset)
    {
        ecu.Clear_Received();
        if (reset_) {
            ecu.Power_Cycle_On_Received(op.Trigger, op.Nth, 500);
            return;
        }
        thread_ = std::thread([this, &ecu, &op, &ev] {
            const auto reached = [&](const std::string& sent) {
                return std::count(sent.begin(), sent.end(), op.Trigger) >= op.Nth;
            };
            while (!stop_)
                if (ecu.Wait_For_Received(reached, 50)) {
                    ev.Do(ecu, op);
                    fired_ = true;
                    return;
                }
        });
    }
    ~Event_At_Trigger() { Stop(); }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Fired(const Test_Ecu& ecu) const { return reset_ ? ecu.Power_Cycles() > 0 : fired_.load(); }

private:
    const bool reset_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

} // namespace

class Line_Event_Row : public Line_Events_Test, public ::testing::WithParamInterface<Row> {};

std::string Row_Name(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::string(info.param.Op->Name) + "_with_" + info.param.Ev->Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Each row its own test: they run side by side, each within its own time.
TEST_P(Line_Event_Row, EndsExactlyWhateverTheLineDoesMidWay)
{
    const Row& row = GetParam();
        Test_Ecu ecu;
    Sound_Setup(ecu);
    ASSERT_NO_FATAL_FAILURE(Connect(ecu));
    Chip_Images expected = Images(ecu);
    ASSERT_NO_FATAL_FAILURE(row.Op->Prepare(*this, ecu, expected));
    const Chip_Images before = Images(ecu);
    script.Clear();

    // The connection must hold throughout, and a move of the ECU's shows.
    bool held = true;
    QStringList status;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        held = held && Connection.Connection_State == State_Connected;
        if (status.isEmpty() || status.last() != Panel_Text(2))
            status << Panel_Text(2);
    });
    watch.start(5);

    Event_At_Trigger event(ecu, *row.Op, *row.Ev);
    row.Op->Run(*this, ecu);
    const bool fired = Run_Until([&] { return event.Fired(ecu); }, 3000);
    event.Stop();
    ecu.Set_Lag_Ms(0);
    ASSERT_TRUE(Run_Until([] { return !Line_Held(); }, 10000));
    // The program follows the ECU and settles: the screen shows what it
    // should, a move of the ECU's is told, and a good stretch of frames
    // passes with nothing sent and nothing changed in the ECU (but for the
    // cells that change by themselves).
    const bool tell_move = row.Ev->Place_Moved && row.Op->Follows;
    Settle_Watch settled(ecu, Quiet_Frames, [&] {
        std::string memory = ecu.Chip_Image(Ecu_Chip::Trig) + ecu.Chip_Image(Ecu_Chip::Fuel) + ecu.Chip_Image(Ecu_Chip::Aux);
        if (row.Ev == &Cells_Changing)
            memory.replace(static_cast<size_t>(Chip_Size + row.Op->Page * 32), 2, 2, '\0');
        return memory;
    });
    const bool settled_in_time = Run_Until(
        [&] {
            return settled()
                   && (!tell_move || status.join(QLatin1Char('|')).contains(QStringLiteral("The ECU moved by itself: ")))
                   && row.Op->Screen_Open(ecu);
        },
        30000);
    watch.stop();
    EXPECT_TRUE(settled_in_time) << "the program never settled; the ECU received " << ecu.Received().size() << " bytes";
    EXPECT_TRUE(fired) << "the operation never sent the trigger: " << ecu.Received();

    // Cells that change by themselves are the ECU's, not the program's.
    Chip_Images now = Images(ecu);
    if (row.Ev == &Cells_Changing) {
        ecu.Set_Self_Changing_Cells(Ecu_Chip::Fuel, row.Op->Page, 0);
        now = Images(ecu);
        for (int cell = 0; cell < 2; ++cell)
            expected[1][row.Op->Page * 32 + cell] = now[1][row.Op->Page * 32 + cell];
    }
    const std::string changes = Changes(expected, now);
    if (changes.empty() && (script.Boxes().empty() || row.Op->Stop_Unchanged.isEmpty())) {
        // Done as asked: nothing to tell.
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    } else if (changes.empty()) {
        // Stopped before it changed anything: the box says what it left.
        EXPECT_TRUE(QString::fromStdString(script.Box_Texts()).contains(row.Op->Stop_Unchanged))
            << "the box does not say what the stop left: " << script.Box_Texts();
    } else {
        // Stopped part way: only its own cells moved, each toward what
        // the user asked, and a box says so (for a single key the
        // status bar's word of the ECU's move is enough).
        for (int address : row.Op->Cells) {
            const int from = static_cast<uint8_t>(before[1][address]);
            const int to = static_cast<uint8_t>(expected[1][address]);
            const int at = static_cast<uint8_t>(now[1][address]);
            EXPECT_GE((at - from) * (to - at), 0) << "fuel " << address / 32 << '.' << address % 32 << " holds " << at;
        }
        const QString moved = QStringLiteral("The ECU moved by itself: ");
        if (!(row.Op->Follows && row.Op->Cells.size() == 1 && status.join(QLatin1Char('|')).contains(moved))) {
            EXPECT_FALSE(script.Boxes().empty()) << "stopped without a word: " << changes;
            if (!row.Op->Stop_Named.isEmpty()) {
                EXPECT_TRUE(QString::fromStdString(script.Box_Texts()).contains(row.Op->Stop_Named))
                    << "the box does not name what it left: " << script.Box_Texts();
            }
        }
        for (int address : row.Op->Cells)
            now[1][address] = expected[1][address];
        EXPECT_EQ(Changes(expected, now), "") << "changed beyond the operation: " << changes;
    }
    EXPECT_TRUE(held) << "the connection was lost: " << status.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Connection.Connection_State, State_Connected);
    EXPECT_TRUE(row.Op->Screen_Open(ecu)) << "the screen closed";
    if (row.Ev->Place_Moved && row.Op->Follows) {
        EXPECT_TRUE(status.join(QLatin1Char('|')).contains(QStringLiteral("The ECU moved by itself: ")))
            << status.join(QStringLiteral(" | ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, Line_Event_Row, ::testing::ValuesIn(Rows), Row_Name);
