// The chip-image read and write and the log upload against Test_Ecu on a
// pseudo-terminal: the bytes on the line, the files, what the user sees.
#include <algorithm>
#include <atomic>
#include <thread>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include "core/link_table.h"
#include "ecu/connection.h"
#include "ecu/serial_link.h"
#include "ecu/sim/port_sim.h"
#include "map_screens/frm_tuner.h"
#include "platform/text_file.h"
#include "shell/frm_main.h"
#include "support/failing_writes.h"
#include "support/label_recorder.h"
#include "support/map_files.h"
#include "support/program_fixture.h"
#include "support/test_ecu.h"
#include "transfer/frm_log_data.h"
#include "transfer/frm_pro_load.h"
#include "transfer/frm_pro_save.h"
#include "transfer/map_file.h"

namespace {

// Frames at the pace of a real line; the bulk replies come at once anyway.
Test_Ecu_Options Ecu_At_115200()
{
    Test_Ecu_Options options;
    options.Baud = 115200;
    return options;
}

class Transfer_Test : public Program_Fixture {
protected:
    // The "C" that ends a transfer goes out on the main port last, and may
    // still be on its way when the window has closed.
    static bool Wait_For_Run(Test_Ecu& ecu, const std::string& run)
    {
        return Run_Until([&] { return ecu.Received().find(run) != std::string::npos; }, 3000);
    }
    // What a file dialog does: the link with the path, then the call.
    static void Hand_Over(Link_Window& window, const QString& source, const QString& path)
    {
        const int slot = Set_Link(source, QStringLiteral("Start"));
        Link_Table[static_cast<size_t>(slot)].Link_File = path;
        window.Activate_Link_Processing();
    }
    static QByteArray Read_All(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write_All(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // The protocol run in Received(): from `first` up to and including the "C" after it.
    static std::string Run_From(const std::string& received, char first)
    {
        const size_t start = received.find(first);
        if (start == std::string::npos)
            return std::string();
        const size_t end = received.find('C', start + 1);
        return received.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    }
    static std::string Image_With_Awkward_Bytes()
    {
        std::string image(Chip_Size, '\0');
        for (int i = 0; i < Chip_Size; ++i)
            image[static_cast<size_t>(i)] = static_cast<char>((i * 53 + 7) % 256);
        const char awkward[] = {0, 10, 13, 26, static_cast<char>(255)};
        std::copy(std::begin(awkward), std::end(awkward), image.begin());
        return image;
    }
    // A map file of that image; returns what the ECU stores of it.
    static std::string Write_Awkward_Image(const QString& path)
    {
        const std::string image = Image_With_Awkward_Bytes();
        Write_Map_File(path, image);
        return As_Stored_By_Ecu(image);
    }
    QTemporaryDir dir;
};

TEST_F(Transfer_Test, ChipReadFillsTheMapFileInLockStep)
{
    Test_Ecu ecu(Ecu_At_115200());
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, Image_With_Awkward_Bytes());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const std::string image = ecu.Chip_Image(Ecu_Chip::Fuel);
    ASSERT_EQ(image.substr(0, 5), std::string({0, 10, 13, 26, static_cast<char>(255)}));
    const QString path = dir.filePath("chip.kvf");
    Label_Recorder percent(frm_Pro_Save::Instance().lbl_Pro_Val);

    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);

    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_TRUE(Wait_For_Run(ecu, "G" + std::string(2049, '.') + "C"));
    EXPECT_EQ(Run_From(ecu.Received(), 'G'), "G" + std::string(2049, '.') + "C") << ecu.Received().substr(0, 100);
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Read), 1);
    const QByteArray file = Read_All(path);
    EXPECT_EQ(file, Byte_Lines_Text(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    EXPECT_EQ(file.count("\r\n"), 2048);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Chip_Image.begin() + 1,
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    EXPECT_EQ(frm_Pro_Save::Instance().Label1->text(), path + " - Reading Fuel Chip");
    for (const char* shown : {"0%", "1%", "12%", "38%", "62%", "88%", "100%"})
        EXPECT_TRUE(percent.Texts.contains(QString::fromLatin1(shown))) << shown;
    EXPECT_FALSE(frm_Pro_Save::Instance().Is_Loaded());
    EXPECT_TRUE(Main_Window().submnu_Save->isEnabled());
    // The main port is back: frames come again and no reconnection was needed.
    EXPECT_TRUE(Run_Until([&] { return ecu.Page() == 62; }, 3000));
    Run_For(3500);
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

TEST_F(Transfer_Test, AProgramHeldUpPastTheWatchdogDuringAChipReadEndsItWhole)
{
    // Half way through the read the program is held up (a machine too busy
    // to run it) for longer than the watchdog's span; the ECU's answer waits
    // unread meanwhile, and the ECU waits for the next question. The read
    // goes on and ends whole: the silence was the program's, not the line's.
    struct Hold_Up_Once : QObject {
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (!Held && event->type() == QEvent::Paint && static_cast<QLabel*>(object)->text() == "50%") {
                Held = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(Watchdog_Ms + 500));
            }
            return false;
        }
        bool Held = false;
    } hold_up;
    Test_Ecu_Options options = Ecu_At_115200();
    options.Bulk_Timeout_Ms = 10000; // an ECU that waits for the program that long
    Test_Ecu ecu(options);
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, Image_With_Awkward_Bytes());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const std::string image = ecu.Chip_Image(Ecu_Chip::Fuel);
    const QString path = dir.filePath("chip.kvf");
    frm_Pro_Save::Instance().lbl_Pro_Val->installEventFilter(&hold_up);

    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);
    frm_Pro_Save::Instance().lbl_Pro_Val->removeEventFilter(&hold_up);

    EXPECT_TRUE(hold_up.Held);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(Read_All(path), Byte_Lines_Text(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

TEST_F(Transfer_Test, ChipWriteSendsTheFileWithTheCommandValuesReplaced)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    std::string image = Image_With_Awkward_Bytes();
    const char head[] = {87, 88, 89, 72, 86, 90, 73};
    std::copy(std::begin(head), std::end(head), image.begin() + 5);
    // A path longer than the window: the caption drops folders, not the file name.
    const QString folders = QStringLiteral("maps of the red car/season two thousand and twenty five/after the dyno day");
    QDir(dir.path()).mkpath(folders);
    const QString path = dir.filePath(folders + QStringLiteral("/chip.kvf"));
    Write_Map_File(path, image);

    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);

    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    const std::string sent = As_Stored_By_Ecu(image);
    EXPECT_EQ(sent.substr(5, 7), std::string({86, 86, 90, 73, 86, 90, 73}));
    EXPECT_TRUE(Wait_For_Run(ecu, "O" + sent + "TC"));
    const std::string received = ecu.Received();
    const size_t start = received.find('O');
    ASSERT_NE(start, std::string::npos);
    EXPECT_TRUE(received.compare(start, 2051, "O" + sent + "TC") == 0) // data may hold "C"
        << "after the data: " << received.substr(std::min(received.size(), start + 2049), 20);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), sent);
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Write), 1);
    const QLabel* caption = frm_Pro_Load::Instance().Label1;
    // Last the check: the chip read back.
    EXPECT_TRUE(caption->text().endsWith(QString::fromUtf8("\u2026/after the dyno day/chip.kvf - Checking Fuel Chip"))
                || caption->text().endsWith(QString::fromUtf8("\u2026/chip.kvf - Checking Fuel Chip")))
        << caption->text().toStdString();
    EXPECT_TRUE(caption->text().startsWith(QStringLiteral("/"))) << caption->text().toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->contentsRect().width());
    EXPECT_LE(caption->x() + caption->width(), frm_Pro_Load::Instance().lbl_Pro_Val->x());
    EXPECT_EQ(frm_Pro_Load::Instance().lbl_Pro_Val->text(), "100%");
    EXPECT_TRUE(Main_Window().submnu_Load->isEnabled());
}

TEST_F(Transfer_Test, AChipWriteIsASuccessOnlyOnceTheChipReadsBackAsWritten)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const QString path = dir.filePath("chip.kvf");
    const std::string sent = Write_Awkward_Image(path);

    // Read back after the write: "G" and a "." for each byte and the end.
    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(frm_Pro_Load::Instance().Last_Outcome(), Transfer_Window::Outcome::Completed);
    EXPECT_TRUE(Wait_For_Run(ecu, "G" + std::string(2049, '.') + "C"));
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Read), 1);

    // A byte the chip did not keep: no success, and the chip named.
    ecu.Clear_Received();
    const uint8_t kept = static_cast<uint8_t>(sent[100] ^ 0x10);
    ecu.Misstore_Next_Write(100, kept);
    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);
    EXPECT_EQ(frm_Pro_Load::Instance().Last_Outcome(), Transfer_Window::Outcome::Failed);
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Text,
              QStringLiteral("The fuel chip did not read back as it was written: 1 of 2048 bytes differ, the first at "
                             "byte 100 (%1 written, %2 read back). The fuel chip is incomplete.\r\n"
                             "Could not write file data to Control Unit.")
                  .arg(static_cast<uint8_t>(sent[100]))
                  .arg(kept));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    EXPECT_TRUE(Main_Window().submnu_Load->isEnabled());
    EXPECT_TRUE(Run_Until([&] { return ecu.Page() == 62; }, 3000)); // the line given back
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

TEST_F(Transfer_Test, TheCheckAfterAWriteWaitsForTheEcuToStoreItsImage)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    // Silent for a while after the "T", deaf to the "C" and to anything else.
    ecu.Store_After_Write(400);
    const QString path = dir.filePath("chip.kvf");
    const std::string sent = Write_Awkward_Image(path);

    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);

    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(frm_Pro_Load::Instance().Last_Outcome(), Transfer_Window::Outcome::Completed);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), sent);
    // One "G", once the ECU streams again, and the whole chip read back.
    EXPECT_TRUE(Wait_For_Run(ecu, "G" + std::string(2049, '.') + "C"));
    const std::string received = ecu.Received();
    const size_t write = received.find('O');
    ASSERT_NE(write, std::string::npos);
    ASSERT_GE(received.size(), write + 2049);
    EXPECT_EQ(received.substr(write + 2049, 2053), "TCG" + std::string(2049, '.') + "C");
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Read), 1);
}

TEST_F(Transfer_Test, AChipReadTheEcuLeavesPartWayWritesNoFileAndKeepsTheConnection)
{
    Test_Ecu ecu(Ecu_At_115200());
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, Image_With_Awkward_Bytes());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const QString path = dir.filePath("chip.kvf");
    Write_All(path, "old content");

    // A reset at the 1000th ".": the frames after it are not chip data.
    ecu.Power_Cycle_On_Received('.', 1000, 500);
    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Text, "The Engine Control Unit stopped answering the read part way: it sent its frames "
                                      "again, as after a reset. Nothing was written to " + path +
                                          ".\r\nControl Unit data was not saved to file.");
    EXPECT_EQ(frm_Pro_Save::Instance().Last_Outcome(), Transfer_Window::Outcome::Failed);
    EXPECT_EQ(Read_All(path), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chip.kvf"});
    EXPECT_TRUE(Main_Window().menuBar()->isEnabled());
    EXPECT_TRUE(Run_Until([&] { return ecu.Page() == 62; }, 3000)); // the line given back
    Run_For(3500);
    EXPECT_EQ(Connection.Connection_State, State_Connected);

    // Two answers lost: the ECU ends its read two characters early.
    script.Clear();
    ecu.Clear_Received();
    std::thread lose([&] {
        ecu.Wait_For_Received([](const std::string& r) { return std::count(r.begin(), r.end(), '.') >= 300; }, 20000);
        ecu.Drop_Next_Bytes(2);
    });
    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);
    lose.join();
    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith("The Engine Control Unit stopped answering the read part way: "
                                                  "answers were lost on the line. Nothing was written to "))
        << script.Box_Texts();
    EXPECT_EQ(Read_All(path), QByteArray("old content"));
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Chip_Read), 1);
    EXPECT_TRUE(Run_Until([&] { return ecu.Page() == 62; }, 3000));
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

TEST_F(Transfer_Test, AQuestionLostOnItsWayIsAskedAgainAndTheTransferStaysExact)
{
    Test_Ecu ecu(Ecu_At_115200());
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, Image_With_Awkward_Bytes());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const std::string image = ecu.Chip_Image(Ecu_Chip::Fuel);
    const QString path = dir.filePath("chip.kvf");

    // A "." that never reaches the ECU: asked again, the read gets every byte in its place.
    std::thread lose([&] {
        ecu.Wait_For_Received([](const std::string& r) { return std::count(r.begin(), r.end(), '.') >= 700; }, 20000);
        ecu.Lose_Next_Received('.');
    });
    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);
    lose.join();
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(Read_All(path), Byte_Lines_Text(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    EXPECT_TRUE(Wait_For_Run(ecu, "G" + std::string(2050, '.') + "C"));

    // Two answers of a write lost: the next bytes go all the same, and the
    // check finds the chip as written.
    std::string other = image;
    std::reverse(other.begin(), other.end());
    Write_Map_File(path, other);
    ecu.Clear_Received();
    std::thread drop([&] {
        ecu.Wait_For_Received([](const std::string& r) { return r.find('O') != std::string::npos && r.size() > 900; },
                              20000);
        ecu.Drop_Next_Bytes(2);
    });
    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);
    drop.join();
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(frm_Pro_Load::Instance().Last_Outcome(), Transfer_Window::Outcome::Completed);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), As_Stored_By_Ecu(other));
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

TEST_F(Transfer_Test, AnAnswerHeldBackPastItsTimeIsTakenInItsPlaceAndNothingMoreIsSent)
{
    Test_Ecu ecu(Ecu_At_115200());
    ecu.Set_Chip_Image(Ecu_Chip::Fuel, Image_With_Awkward_Bytes());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const std::string image = ecu.Chip_Image(Ecu_Chip::Fuel);
    const QString path = dir.filePath("chip.kvf");

    // One answer comes late enough to be asked for twice more: the three
    // answers then come together, each in its place, and the read asks no
    // question beyond its own (one more would reach an ECU whose read is over).
    std::thread hold([&] {
        ecu.Wait_For_Received([](const std::string& r) { return std::count(r.begin(), r.end(), '.') >= 700; }, 20000);
        ecu.Hold_Next_Answer(750);
    });
    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);
    hold.join();
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(Read_All(path), Byte_Lines_Text(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    EXPECT_TRUE(Wait_For_Run(ecu, "G" + std::string(2049, '.') + "C"));

    // So in a write, with the late answer coming while the line is watched
    // for quiet before a byte goes in its place: it is an answer, not the
    // ECU's frames, and every byte reaches its own place.
    std::string other = image;
    std::reverse(other.begin(), other.end());
    Write_Map_File(path, other);
    ecu.Clear_Received();
    std::thread hold_write([&] {
        ecu.Wait_For_Received([](const std::string& r) { return r.find('O') != std::string::npos && r.size() > 900; },
                              20000);
        ecu.Hold_Next_Answer(330);
    });
    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);
    hold_write.join();
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(frm_Pro_Load::Instance().Last_Outcome(), Transfer_Window::Outcome::Completed);
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), As_Stored_By_Ecu(other));
}

TEST_F(Transfer_Test, DamagedMapFilesAreRefusedBeforeAnythingIsSent)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    QByteArray ones;
    for (int i = 0; i < 2047; ++i)
        ones += "1\r\n";
    const std::pair<const char*, QByteArray> files[] = {
        {"short.kvf", ones},
        {"text.kvf", "hello\r\n" + ones},
        {"256.kvf", "256\r\n" + ones},
        {"negative.kvf", "-3\r\n" + ones},
    };
    for (const auto& [name, text] : files) {
        script.Clear();
        const QString path = dir.filePath(name);
        Write_All(path, text);
        ecu.Clear_Received();
        Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);
        ASSERT_EQ(script.Boxes().size(), 1u) << name;
        EXPECT_TRUE(script.Boxes()[0].Text.contains(path)) << name;
        EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
        EXPECT_EQ(ecu.Received().find('O'), std::string::npos) << name;
        EXPECT_TRUE(Main_Window().submnu_Load->isEnabled()) << name;
        EXPECT_EQ(Connection.Connection_State, State_Connected) << name;
    }
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), before);
}

TEST_F(Transfer_Test, AnEcuThatNeverAcceptsTheWriteGetsNoDataAndTheUserIsTold)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    ecu.Ignore_Command('O');
    const std::string before = ecu.Chip_Image(Ecu_Chip::Fuel);
    const QString path = dir.filePath("chip.kvf");
    const Chip_Bytes zeros{};
    Write_All(path, Byte_Lines_Text(zeros.data(), zeros.size()));

    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);

    ASSERT_EQ(script.Boxes().size(), 1u); // none while it waited
    EXPECT_TRUE(script.Boxes()[0].Text.contains("did not accept the write"));
    // "C" goes out on the main port once it is back: give the line its time.
    EXPECT_TRUE(Run_Until([&] { return Run_From(ecu.Received(), 'O') == "OC"; }, 2000)) << ecu.Received();
    EXPECT_EQ(ecu.Chip_Image(Ecu_Chip::Fuel), before);
    EXPECT_TRUE(Main_Window().submnu_Load->isEnabled());
    EXPECT_TRUE(Run_Until([&] { return ecu.Page() == 62; }, 3000));
    EXPECT_EQ(Connection.Connection_State, State_Connected);
}

// An ECU that falls silent part way through a write may still be inside it,
// where any byte goes into the chip: the program sends it nothing more (no
// "T", no "C") and says to switch it off and on.
TEST_F(Transfer_Test, AWriteTheEcuFallsSilentInSendsItNothingMore)
{
    Test_Ecu ecu(Real_Ecu_Options(115200));
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const QString path = dir.filePath("chip.kvf");
    const Chip_Bytes ones = [] {
        Chip_Bytes bytes{};
        bytes.fill(1);
        return bytes;
    }();
    Write_All(path, Byte_Lines_Text(ones.data(), ones.size()));
    QTimer silence;
    QObject::connect(&silence, &QTimer::timeout, [&] {
        if (ecu.Bulk() == Bulk_Mode::Chip_Write && ecu.Received().size() > 1000) {
            ecu.Stop_Streaming();
            silence.stop();
        }
    });
    silence.start(1);

    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), path);

    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_TRUE(script.Boxes()[0].Text.contains("stopped answering the write part way")) << script.Box_Texts();
    EXPECT_TRUE(script.Boxes()[0].Text.endsWith("Switch the Engine Control Unit off and on again (until then it waits "
                                                "for the rest of the write and cannot be found), then load the file again."))
        << script.Box_Texts();
    const std::string sent = ecu.Received().substr(ecu.Received().find('O') + 1);
    EXPECT_EQ(sent, std::string(sent.size(), '\1'));
    EXPECT_EQ(ecu.Bulk(), Bulk_Mode::Chip_Write);
}

TEST_F(Transfer_Test, UploadWritesTheWholeLogAsText)
{
    Test_Ecu ecu(Ecu_At_115200());
    std::string log(Ecu_Log_Size, '\0');
    for (int i = 0; i < Ecu_Log_Size; ++i)
        log[static_cast<size_t>(i)] = static_cast<char>((i * 31 + i / 256) % 256);
    log[100] = 13;
    log[101] = 10;
    log[102] = 26;
    ecu.Set_Log_Buffer(log);
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const QString path = dir.filePath("log.kvl");

    Hand_Over(frm_Log_Data::Instance(), QStringLiteral("SFile"), path);

    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_TRUE(Wait_For_Run(ecu, "P" + std::string(53249, '.') + "C"));
    EXPECT_EQ(Run_From(ecu.Received(), 'P'), "P" + std::string(53249, '.') + "C");
    EXPECT_EQ(ecu.Bulk_Completed(Bulk_Mode::Log_Upload), 1);
    const QByteArray file = Read_All(path);
    EXPECT_EQ(file.count("\r\n"), 53248);
    EXPECT_EQ(file, Byte_Lines_Text(reinterpret_cast<const uint8_t*>(log.data()), log.size()));
    EXPECT_EQ(frm_Log_Data::Instance().Label1->text(), path + " - Reading Logged Data");
    EXPECT_EQ(Ecu_Log_Buffer[0], 0);
}

TEST_F(Transfer_Test, ACloseDuringAnUploadWaitsForItAndARecordingKeepsTheMapTransfersOff)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    frm_Main& main_window = Main_Window();
    main_window.submnu_Log->trigger();
    ASSERT_TRUE(main_window.Logging_Active);
    const QString path = dir.filePath("log.kvl");
    frm_Log_Data& upload = frm_Log_Data::Instance();

    // Alt+F4 on the transfer window while the log comes in.
    bool shown_after_close = false;
    int closes = 0;
    QTimer close_key;
    close_key.setInterval(5);
    QObject::connect(&close_key, &QTimer::timeout, [&] {
        if (!upload.isVisible() || closes > 0)
            return;
        upload.close();
        ++closes;
        shown_after_close = upload.isVisible();
    });
    close_key.start();
    Hand_Over(upload, QStringLiteral("SFile"), path);
    close_key.stop();

    ASSERT_EQ(closes, 1);
    EXPECT_TRUE(shown_after_close);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    EXPECT_EQ(upload.Last_Outcome(), Transfer_Window::Outcome::Completed);
    EXPECT_EQ(Read_All(path).count("\r\n"), 53248);
    EXPECT_FALSE(upload.Is_Loaded());
    // The recording runs on, and the map transfers stay off until it stops.
    EXPECT_TRUE(main_window.Logging_Active);
    EXPECT_FALSE(main_window.submnu_Load->isEnabled());
    EXPECT_FALSE(main_window.submnu_Save->isEnabled());
    EXPECT_TRUE(main_window.submnu_Data_Log->isEnabled());
    main_window.submnu_Log->trigger();
    EXPECT_TRUE(main_window.submnu_Load->isEnabled());
    EXPECT_TRUE(main_window.submnu_Save->isEnabled());
}

// A line that hangs up once `Bytes` data bytes have passed after the
// transfer's letter.
struct Hang_Up_Case {
    const char* Name;
    Transfer_Window& (*Window)();
    const char* Source;
    char Letter;
    Bulk_Mode Mode;
    long Bytes;
    const char* Second_Line;
};

void PrintTo(const Hang_Up_Case& hang_up, std::ostream* out) { *out << hang_up.Name; }

class Transfer_Hang_Up_Test : public Transfer_Test, public ::testing::WithParamInterface<Hang_Up_Case> {};

TEST_P(Transfer_Hang_Up_Test, LeavesTheFileAndTheEcuAndTheProgramReconnects)
{
    const Hang_Up_Case& hang_up = GetParam();
    Test_Ecu ecu(Ecu_At_115200());
    std::string log(Ecu_Log_Size, '\0');
    for (int i = 0; i < Ecu_Log_Size; ++i)
        log[static_cast<size_t>(i)] = static_cast<char>(i * 7 % 256);
    ecu.Set_Log_Buffer(log);
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const std::string memory = ecu.Chip_Image(Ecu_Chip::Fuel);
    // The file on the path: the map file written, or an old one a read would replace.
    const QString path = dir.filePath(QStringLiteral("old.kvf"));
    const std::string sent = Write_Awkward_Image(path);
    const QByteArray file = Read_All(path);
    ecu.Clear_Received();
    std::thread hang([&] {
        ecu.Wait_For_Received(
            [&](const std::string& r) {
                const size_t at = r.find(hang_up.Letter);
                return at != std::string::npos && static_cast<long>(r.size() - at - 1) > hang_up.Bytes;
            },
            20000);
        ecu.Hang_Up();
    });

    Hand_Over(hang_up.Window(), QString::fromLatin1(hang_up.Source), path);
    hang.join();

    ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Text, QStringLiteral("The Connection to your Engine Control Unit was interrupted.\r\n") +
                                          QString::fromLatin1(hang_up.Second_Line));
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    EXPECT_EQ(hang_up.Window().Last_Outcome(), Transfer_Window::Outcome::Interrupted);
    EXPECT_EQ(Read_All(path), file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.kvf"});
    // The ECU holds what it held, but for the part of a write that reached it.
    EXPECT_EQ(ecu.Bulk_Completed(hang_up.Mode), 0);
    EXPECT_EQ(ecu.Log_Buffer(), log);
    const std::string now = ecu.Chip_Image(Ecu_Chip::Fuel);
    for (size_t i = 0; i < now.size(); ++i) {
        ASSERT_TRUE(now[i] == memory[i] || (hang_up.Mode == Bulk_Mode::Chip_Write && now[i] == sent[i])) << i;
    }
    EXPECT_EQ(Connection.Connection_State, State_Lost);
    // The loss is told until the search that follows it tries the port, which
    // is gone: on a busy machine that may come before this look.
    const QString told = Panel_Text(1);
    EXPECT_TRUE(told == QStringLiteral("Connection was Lost") || told.endsWith(QStringLiteral(") does not exist")))
        << told.toStdString();
    EXPECT_FALSE(hang_up.Window().Is_Loaded());
    EXPECT_TRUE(Main_Window().menuBar()->isEnabled());

    // Plugged in again: a sound setup, so the setup read repairs nothing and says nothing.
    Test_Ecu again(Ecu_At_115200());
    again.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);
    again.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40);
    Point_Port(1, again.Slave_Path());
    EXPECT_TRUE(Connected(20000));
    EXPECT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, Transfer_Hang_Up_Test,
    ::testing::Values(
        Hang_Up_Case{"ChipRead", [] () -> Transfer_Window& { return frm_Pro_Save::Instance(); }, "SFile", 'G',
                     Bulk_Mode::Chip_Read, 500, "Control Unit data was not saved to file."},
        Hang_Up_Case{"ChipWrite", [] () -> Transfer_Window& { return frm_Pro_Load::Instance(); }, "LFile", 'O',
                     Bulk_Mode::Chip_Write, 1000,
                     "Could not write file data to Control Unit. The fuel chip may be incomplete.\r\nSwitch the Engine "
                     "Control Unit off and on again (until then it waits for the rest of the write and cannot be "
                     "found), then load the file again."},
        Hang_Up_Case{"LogUpload", [] () -> Transfer_Window& { return frm_Log_Data::Instance(); }, "SFile", 'P',
                     Bulk_Mode::Log_Upload, 20000, "Control Unit data was not saved to file."}),
    [](const ::testing::TestParamInfo<Hang_Up_Case>& info) { return std::string(info.param.Name); });

TEST_F(Transfer_Test, AMapFileThatCannotBeWrittenIsReportedAndTheOldFileKept)
{
    for (const Failure failure : {Failure::Full_Disk, Failure::Read_Only_Folder}) {
        SCOPED_TRACE(failure == Failure::Full_Disk ? "full disk" : "read-only folder");
        Test_Ecu ecu(Ecu_At_115200());
        ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
        const QString path = dir.filePath("chip.kvf");
        Write_All(path, "old content");
        {
            const Failing_Writes failing(failure, path, 1000); // the 2048 lines need several times that
            Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);
        }

        ASSERT_EQ(script.Boxes().size(), 1u) << script.Box_Texts();
        EXPECT_TRUE(script.Boxes()[0].Text.contains(failure == Failure::Full_Disk ? ": File too large" : ": Permission denied"))
            << script.Box_Texts();
        EXPECT_TRUE(script.Boxes()[0].Text.startsWith("The map file " + path + " could not be written")) << script.Box_Texts();
        EXPECT_TRUE(script.Boxes()[0].Text.endsWith("Control Unit data was not saved to file.")) << script.Box_Texts();
        EXPECT_EQ(Read_All(path), QByteArray("old content"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chip.kvf"}); // no partial file left beside it
        EXPECT_EQ(frm_Pro_Save::Instance().Last_Outcome(), Transfer_Window::Outcome::Failed);
        // The line was given back as after any read.
        EXPECT_TRUE(Wait_For_Run(ecu, "G" + std::string(2049, '.') + "C"));
        EXPECT_TRUE(Main_Window().menuBar()->isEnabled());
        EXPECT_TRUE(Run_Until([&] { return ecu.Page() == 62; }, 3000));
        EXPECT_EQ(Connection.Connection_State, State_Connected);
        TearDown();
        script.Clear();
    }
}

TEST_F(Transfer_Test, APortRefusedForTheTransferIsReportedAndNothingIsSent)
{
    Test_Ecu ecu(Ecu_At_115200());
    ASSERT_NO_FATAL_FAILURE(Connect_To(ecu));
    const QString path = dir.filePath("chip.kvf");
    Point_Port(1, dir.filePath("no-such-device").toStdString()); // unplugged between connecting and the transfer

    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), path);

    ASSERT_GE(script.Boxes().size(), 1u);
    EXPECT_TRUE(script.Boxes()[0].Text.startsWith("The serial port could not be opened for the transfer")) << script.Box_Texts();
    EXPECT_EQ(script.Boxes()[0].Icon, Box_Icon::Critical);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ecu.Received().find('G'), std::string::npos);
    EXPECT_EQ(frm_Pro_Save::Instance().Last_Outcome(), Transfer_Window::Outcome::Failed);
    EXPECT_FALSE(frm_Pro_Save::Instance().Is_Loaded());
    EXPECT_TRUE(Main_Window().menuBar()->isEnabled());

    // Plugged in again, the program finds the ECU by itself.
    Point_Port(1, ecu.Slave_Path());
    EXPECT_TRUE(Connected(20000));
}

TEST_F(Transfer_Test, OfflineTheSameTransfersRunOnTheSimulatedEcu)
{
    Start_Program();
    Main_Window().Go_Offline();
    ASSERT_NE(objPortSim, nullptr);
    const QString read_path = dir.filePath("sim.kvf");
    Hand_Over(frm_Pro_Save::Instance(), QStringLiteral("SFile"), read_path);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    std::vector<uint8_t> memory;
    for (int i = 0; i < Chip_Size; ++i)
        memory.push_back(objPortSim->getDataValue(i));
    EXPECT_EQ(Read_All(read_path), Byte_Lines_Text(memory.data(), memory.size()));

    Chip_Bytes image{};
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(255 - i % 200);
    const QString write_path = dir.filePath("new.kvf");
    Write_All(write_path, Byte_Lines_Text(image.data(), image.size()));
    Hand_Over(frm_Pro_Load::Instance(), QStringLiteral("LFile"), write_path);
    EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
    for (int i = 0; i < Chip_Size; ++i)
        ASSERT_EQ(objPortSim->getDataValue(i), image[static_cast<size_t>(i)]) << i; // no value read as a command
    // The simulated ECU goes on streaming its frames afterwards.
    EXPECT_TRUE(Run_Until([] { return Live_Frame.Page_Echo == 62; }, 3000));
}

} // namespace
