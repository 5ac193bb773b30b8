// The keyboard on a real desktop: the built program on an X server under a
// window manager, driven by real key events, with Test_Ecu at the far end of
// its line. Each row is what a user types, and what the ECU's memory, the
// line and the screen must show after it.
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>

#include "desktop/desktop_program.h"
#include "support/map_files.h"
#include "support/wait_bound.h"

namespace {

using Steps = std::function<void(Desktop_Program&)>;

struct Desktop_Row {
    const char* Name;
    Desktop_Start Start;
    Steps Run;
};

const std::string Main_Title = "Zelt(Version 1.0)";

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// A map file's numbers as bytes.
std::string Read_Map_Numbers(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    std::string bytes;
    if (!file.open(QIODevice::ReadOnly))
        return bytes;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            bytes.push_back(static_cast<char>(line.trimmed().toInt()));
    return bytes;
}

void Write_Map(const std::string& path, const std::string& image) { Write_Map_File(QString::fromStdString(path), image); }

// Types a name into the dialog that has just come up, and Enter.
void Enter_Name(Desktop_Program& program, const std::string& dialog, const std::string& name)
{
    ASSERT_TRUE(program.Wait_Active(dialog)) << program.Describe();
    program.Desktop().Type(name);
    program.Desktop().Tap("Return");
}

void Expect_Tuning_Keys(Desktop_Program& program)
{
    EXPECT_EQ(program.Tuning_Keys_Act(), "") << program.Describe();
}

// F4 and a name: the three chips are read into their files.
void Save(Desktop_Program& program, const std::string& name)
{
    program.Desktop().Tap("F4");
    Enter_Name(program, "Save to File", name);
    ASSERT_TRUE(Wait_Until([&] { return Exists(name + ".kva"); }, 60000)) << program.Describe();
    ASSERT_TRUE(program.Wait_Gone("Saving File")) << program.Describe();
}

void Keys_After_Saves(Desktop_Program& program)
{
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        const std::string name = program.Folder() + "/s" + std::to_string(i);
        Save(program, name);
        EXPECT_EQ(Read_Map_Numbers(name + ".kvf"), program.Ecu().Chip_Image(Ecu_Chip::Fuel));
        Expect_Tuning_Keys(program);
    }
}

// F3 and a set's name: each chip gets its file, and the screen its keys.
void Keys_After_Loads(Desktop_Program& program)
{
    const std::string name = program.Folder() + "/set";
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("load " + std::to_string(i));
        // Each load brings a byte the ECU does not hold yet.
        std::string images[3];
        for (const Ecu_Chip chip : {Ecu_Chip::Trig, Ecu_Chip::Fuel, Ecu_Chip::Aux}) {
            std::string& image = images[static_cast<int>(chip)];
            image = program.Ecu().Chip_Image(chip);
            image[40 * 32] = static_cast<char>(10 * i + static_cast<int>(chip));
        }
        Write_Map(name + ".kvt", images[0]);
        Write_Map(name + ".kvf", images[1]);
        Write_Map(name + ".kva", images[2]);
        program.Desktop().Tap("F3");
        Enter_Name(program, "Load File ", name);
        ASSERT_TRUE(Wait_Until(
            [&] { return program.Ecu().Chip_Image(Ecu_Chip::Aux) == As_Stored_By_Ecu(images[2]); }, 60000))
            << program.Describe();
        EXPECT_EQ(program.Ecu().Chip_Image(Ecu_Chip::Trig), As_Stored_By_Ecu(images[0]));
        EXPECT_EQ(program.Ecu().Chip_Image(Ecu_Chip::Fuel), As_Stored_By_Ecu(images[1]));
        ASSERT_TRUE(program.Wait_Gone("Loading File")) << program.Describe();
        Expect_Tuning_Keys(program);
    }
}

// "Upload Datalogging" from the File menu, by its keys, and a name.
void Keys_After_Uploads(Desktop_Program& program)
{
    std::string log(Ecu_Log_Size, '\0');
    for (size_t i = 0; i < log.size(); ++i)
        log[i] = static_cast<char>(i * 7);
    program.Ecu().Set_Log_Buffer(log);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("upload " + std::to_string(i));
        program.Desktop().Tap_With("Alt_L", "f");
        program.Desktop().Tap("Up"); // Exit
        program.Desktop().Tap("Up"); // Upload Datalogging
        program.Desktop().Tap("Return");
        const std::string name = program.Folder() + "/log" + std::to_string(i);
        Enter_Name(program, "Save to File", name);
        ASSERT_TRUE(Wait_Until([&] { return Exists(name + ".kvl"); }, 120000)) << program.Describe();
        ASSERT_TRUE(program.Wait_Gone("Saving File")) << program.Describe();
        EXPECT_EQ(Read_Map_Numbers(name + ".kvl"), log);
        Expect_Tuning_Keys(program);
    }
}

// P and a path: the default logging path is kept.
void Keys_After_Path_Dialogs(Desktop_Program& program)
{
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("path " + std::to_string(i));
        program.Desktop().Tap("p");
        Enter_Name(program, "Default Logging Path", program.Folder() + "/rec" + std::to_string(i));
        ASSERT_TRUE(program.Wait_Gone("Default Logging Path")) << program.Describe();
        Expect_Tuning_Keys(program);
    }
}

// A question of the main window: Enter says yes (the ECU loads Map1), Esc no.
void Keys_After_Main_Window_Question(Desktop_Program& program)
{
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        const int loads = program.Ecu().Command_Count('F');
        program.Desktop().Tap("F12");
        ASSERT_TRUE(program.Wait_Active("Quit")) << program.Describe();
        program.Desktop().Tap(key);
        ASSERT_TRUE(program.Wait_Gone("Quit")) << program.Describe();
        const int wanted = loads + (std::string(key) == "Return" ? 1 : 0);
        EXPECT_TRUE(Wait_Until([&] { return program.Ecu().Command_Count('F') == wanted; }, 3000));
        Expect_Tuning_Keys(program);
        EXPECT_EQ(program.Ecu().Command_Count('F'), wanted);
    }
}

// A question of a dialog: "Over Write Existing File"; Enter overwrites, Esc
// keeps the file and leaves the dialog open with the name.
void Keys_After_Dialog_Question(Desktop_Program& program)
{
    const std::string name = program.Folder() + "/kept";
    Save(program, name);
    EXPECT_EQ(program.Tuning_Keys_Act(), "");
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        QFile::remove(QString::fromStdString(name + ".kva"));
        program.Desktop().Tap("F4");
        Enter_Name(program, "Save to File", name);
        ASSERT_TRUE(program.Wait_Active("Ostrevane")) << program.Describe();
        program.Desktop().Tap(key);
        if (std::string(key) == "Return") {
            ASSERT_TRUE(Wait_Until([&] { return Exists(name + ".kva"); }, 60000)) << program.Describe();
            ASSERT_TRUE(program.Wait_Gone("Saving File")) << program.Describe();
        } else {
            ASSERT_TRUE(program.Wait_Active("Save to File")) << program.Describe();
            ASSERT_TRUE(program.Press("Escape", [&] { return !program.Shown("Save to File"); })) << program.Describe();
            EXPECT_FALSE(Exists(name + ".kva"));
        }
        Expect_Tuning_Keys(program);
    }
}

// A message of a dialog: F3 with a set that is not there names each missing
// file; each box closes with Enter or Esc, and the load ends.
void Keys_After_Dialog_Message(Desktop_Program& program)
{
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        program.Desktop().Tap("F3");
        Enter_Name(program, "Load File ", program.Folder() + "/missing");
        X_Window_Id box = 0;
        for (int i = 0; i < 3; ++i) {
            box = program.Wait_Active_Other("Ostrevane", box);
            ASSERT_NE(box, 0u) << program.Describe();
            program.Desktop().Tap(key);
        }
        ASSERT_TRUE(program.Wait_Gone("Ostrevane")) << program.Describe();
        ASSERT_TRUE(program.Wait_Gone("Load File ")) << program.Describe();
        Expect_Tuning_Keys(program);
    }
}

// A message of the main window: S finds no log to show.
void Keys_After_Main_Window_Message(Desktop_Program& program)
{
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        program.Desktop().Tap("s");
        ASSERT_TRUE(program.Wait_Active("Ostrevane")) << program.Describe();
        program.Desktop().Tap(key);
        ASSERT_TRUE(program.Wait_Gone("Ostrevane")) << program.Describe();
        // F brings the tuning screen to the front again.
        program.Desktop().Tap("f");
        Expect_Tuning_Keys(program);
    }
}

// D on the configuration screen keeps the configuration in the ECU and
// leaves the screen taking its keys: a second D keeps it again, Esc closes.
void Keys_After_Configuration_Keep(Desktop_Program& program)
{
    program.Desktop().Tap("F5");
    ASSERT_TRUE(Wait_Until([&] { return program.Ecu().Page() == 62; }, 10000)) << program.Describe();
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("D " + std::to_string(i));
        const int kept = program.Ecu().Keep_Config_Count();
        // The screen locks its keys for a second after a D: a D meanwhile does nothing.
        ASSERT_TRUE(Wait_Until(
            [&] {
                program.Desktop().Tap("d");
                return Wait_Until([&] { return program.Ecu().Keep_Config_Count() > kept; }, 1500);
            },
            10000))
            << program.Describe();
    }
    ASSERT_TRUE(program.Press("Escape", [&] { return program.Work_Area_Empty(); })) << program.Describe();
    ASSERT_TRUE(program.Press("f", [&] { return !program.Work_Area_Empty(); })) << program.Describe();
    Expect_Tuning_Keys(program);
}

// Each screen opened by its key and closed by Esc; F brings the tuning
// screen to the front, and it takes its keys.
void Keys_After_Esc_On_Every_Screen(Desktop_Program& program)
{
    for (const char* key : {"F5", "F6", "F7", "F8"}) {
        SCOPED_TRACE(key);
        const std::string opened = key;
        program.Desktop().Tap(key);
        // Every screen but F7's moves the ECU: its own page shows it is up.
        const auto ecu_shows_it = [&] {
            if (opened == "F5")
                return program.Ecu().Page() == 62; // the configuration page
            if (opened == "F6")
                return program.Ecu().Page() == 48;
            if (opened == "F8")
                return program.Ecu().Selected_Chip() == Ecu_Chip::Aux;
            return true;
        };
        ASSERT_TRUE(Wait_Until(ecu_shows_it, 10000)) << program.Describe();
        ASSERT_TRUE(Wait_Until([&] { return !program.Work_Area_Empty(); }, 10000)) << program.Describe();
        if (opened == "F8") {
            // The tuning screen stays behind the auxiliary maps, and comes
            // to the front when they close.
            while (program.Tap_Key("Escape", [] { return false; }, 1500) == Desktop_Program::Key_Answer::Refused) {
            }
        } else {
            ASSERT_TRUE(program.Press("Escape", [&] { return program.Work_Area_Empty(); })) << program.Describe();
            ASSERT_TRUE(program.Press("f", [&] { return !program.Work_Area_Empty(); })) << program.Describe();
        }
        Expect_Tuning_Keys(program);
    }
}

// Esc closes the tuning screen itself; F opens it again, with no beep: the
// keys are not left with the closed screen.
void Keys_After_Esc_On_The_Tuning_Screen(Desktop_Program& program)
{
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("closing " + std::to_string(i));
        ASSERT_TRUE(program.Press("Escape", [&] { return program.Work_Area_Empty(); })) << program.Describe();
        const int bells = program.Desktop().Bells();
        program.Desktop().Tap("f");
        ASSERT_TRUE(Wait_Until([&] { return !program.Work_Area_Empty(); }, 10000)) << program.Describe();
        EXPECT_EQ(program.Desktop().Bells(), bells);
        Expect_Tuning_Keys(program);
    }
}

// Offline, after a save: each screen opens by its key and closes by Esc,
// and F brings the tuning screen back.
void Esc_Closes_Every_Screen_Offline(Desktop_Program& program)
{
    ASSERT_TRUE(Wait_Until([&] { return !program.Work_Area_Empty(); }, 20000)) << program.Describe();
    const std::string name = program.Folder() + "/offline";
    program.Desktop().Tap("F4");
    Enter_Name(program, "Save to File", name);
    ASSERT_TRUE(Wait_Until([&] { return Exists(name + ".map"); }, 60000)) << program.Describe();
    ASSERT_TRUE(program.Wait_Gone("Saving File")) << program.Describe();
    // The save has ended, and the line is free, once F4 opens its dialog again.
    ASSERT_TRUE(program.Press("F4", [&] { return program.Shown("Save to File"); })) << program.Describe();
    ASSERT_TRUE(program.Wait_Active("Save to File")) << program.Describe();
    ASSERT_TRUE(program.Press("Escape", [&] { return !program.Shown("Save to File"); })) << program.Describe();
    // A single-chip ECU has no aux maps: F8 opens nothing.
    for (const char* key : {"F6", "F7", "F5"}) {
        SCOPED_TRACE(key);
        program.Desktop().Tap(key);
        ASSERT_TRUE(Wait_Until([&] { return !program.Work_Area_Empty(); }, 10000)) << program.Describe();
        ASSERT_TRUE(program.Press("Escape", [&] { return program.Work_Area_Empty(); })) << program.Describe();
        ASSERT_TRUE(program.Press("f", [&] { return !program.Work_Area_Empty(); })) << program.Describe();
    }
}

// At each opening after the first, the path box shows the newest name
// selected: a typed name replaces it.
void Typed_Name_Replaces_The_Recent_One(Desktop_Program& program)
{
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        program.Desktop().Tap("F4");
        Enter_Name(program, "Save to File", name);
        ASSERT_TRUE(Wait_Until([&] { return !program.Find_File(std::string(name) + ".kva").empty(); }, 60000))
            << program.Describe();
        ASSERT_TRUE(program.Wait_Gone("Saving File")) << program.Describe();
        EXPECT_EQ(program.Tuning_Keys_Act(), "");
    }
    const std::string second = program.Find_File("second.kvt");
    EXPECT_EQ(program.Find_File("first.kvt").substr(0, program.Find_File("first.kvt").size() - 9),
              second.substr(0, second.size() - 10));
    // The load dialog too: a typed name, not the name shown with it. The set
    // brings the aux chip, the last one loaded, a byte it does not hold.
    const std::string set = second.substr(0, second.size() - 4);
    std::string aux = program.Ecu().Chip_Image(Ecu_Chip::Aux);
    aux[40 * 32] = 77;
    Write_Map(set + ".kva", aux);
    program.Desktop().Tap("F3");
    Enter_Name(program, "Load File ", set);
    ASSERT_TRUE(Wait_Until([&] { return program.Ecu().Chip_Image(Ecu_Chip::Aux) == aux; }, 60000))
        << program.Describe();
    ASSERT_TRUE(program.Wait_Gone("Loading File")) << program.Describe();
    EXPECT_FALSE(program.Shown("Ostrevane"));
    Expect_Tuning_Keys(program);
}

// How far a transfer had gone when the adapter was pulled: the bytes the
// program sent since it began.
bool Part_Way(Desktop_Program& program, Bulk_Mode mode)
{
    return Wait_Until([&] { return program.Ecu().Bulk() == mode && program.Ecu().Received().size() > 500; }, 60000);
}

// The ECU found again once the adapter is back: it streams, and the setup
// read asked it for its configuration page on each chip.
bool Found_Again(Desktop_Program& program)
{
    return Wait_Until(
        [&] {
            return program.Ecu().Bulk() == Bulk_Mode::None
                   && program.Ecu().Received().find("XCYC") != std::string::npos;
        },
        60000);
}

// Closes message boxes with Enter as they come, `count` of them.
void Close_Boxes(Desktop_Program& program, int count)
{
    X_Window_Id box = 0;
    for (int i = 0; i < count; ++i) {
        box = program.Wait_Active_Other("Ostrevane", box);
        ASSERT_NE(box, 0u) << "box " << i + 1 << " of " << count << "\n" << program.Describe();
        program.Desktop().Tap("Return");
    }
    ASSERT_TRUE(program.Wait_Gone("Ostrevane")) << program.Describe();
}

std::string Images(Desktop_Program& program)
{
    return program.Ecu().Chip_Image(Ecu_Chip::Trig) + program.Ecu().Chip_Image(Ecu_Chip::Fuel)
           + program.Ecu().Chip_Image(Ecu_Chip::Aux);
}

// Starts a save (F4) or the log upload (from the File menu by its keys) into
// `name`, and waits until it is part way.
void Start_Read(Desktop_Program& program, bool upload, const std::string& name)
{
    if (upload) {
        program.Desktop().Tap_With("Alt_L", "f");
        program.Desktop().Tap("Up"); // Exit
        program.Desktop().Tap("Up"); // Upload Datalogging
        program.Desktop().Tap("Return");
    } else {
        program.Desktop().Tap("F4");
    }
    Enter_Name(program, "Save to File", name);
    ASSERT_TRUE(Part_Way(program, upload ? Bulk_Mode::Log_Upload : Bulk_Mode::Chip_Read)) << program.Describe();
}

// The adapter pulled part way through a read and plugged back: the ECU left
// inside its read is asked for the rest, found again while the box that says
// so is open, no file is written, nothing in the ECU changed, and the keys
// work once the boxes are closed.
void Adapter_Pulled_During_A_Read(Desktop_Program& program, bool upload)
{
    const std::string before = Images(program);
    program.Ecu().Clear_Received();
    const std::string name = program.Folder() + "/cut";
    ASSERT_NO_FATAL_FAILURE(Start_Read(program, upload, name));
    program.Ecu().Unplug();
    ASSERT_TRUE(program.Wait_Active("Ostrevane")) << program.Describe();
    program.Ecu().Clear_Received();
    program.Ecu().Plug_In();
    ASSERT_TRUE(Found_Again(program)) << program.Describe();
    EXPECT_TRUE(program.Shown("Ostrevane")); // found while the box is still open
    // The transfer's box, and the save's own for the chips it left out.
    Close_Boxes(program, upload ? 1 : 2);
    EXPECT_FALSE(Exists(name + (upload ? ".kvl" : ".kvt")));
    EXPECT_EQ(Images(program), before);
    Expect_Tuning_Keys(program);
}

void Adapter_Pulled_During_A_Save(Desktop_Program& program) { Adapter_Pulled_During_A_Read(program, false); }
void Adapter_Pulled_During_An_Upload(Desktop_Program& program) { Adapter_Pulled_During_A_Read(program, true); }

// The adapter pulled part way through a chip write and plugged back: the ECU
// still waits for the rest of the chip, so nothing is sent into it; once the
// user has switched it off and on, as the box says, it is found again and the
// keys work. The chips after the one cut are as they were.
void Adapter_Pulled_During_A_Load(Desktop_Program& program)
{
    const std::string fuel = program.Ecu().Chip_Image(Ecu_Chip::Fuel);
    const std::string aux = program.Ecu().Chip_Image(Ecu_Chip::Aux);
    const std::string name = program.Folder() + "/set";
    std::string trig = program.Ecu().Chip_Image(Ecu_Chip::Trig);
    trig[40 * 32] = 55;
    Write_Map(name + ".kvt", trig);
    Write_Map(name + ".kvf", fuel);
    Write_Map(name + ".kva", aux);
    program.Ecu().Clear_Received();
    program.Desktop().Tap("F3");
    Enter_Name(program, "Load File ", name);
    ASSERT_TRUE(Part_Way(program, Bulk_Mode::Chip_Write)) << program.Describe();
    program.Ecu().Unplug();
    ASSERT_TRUE(program.Wait_Active("Ostrevane")) << program.Describe();
    program.Ecu().Clear_Received();
    program.Ecu().Plug_In();
    // The program has the port again, at the ECU's speed, and listens.
    ASSERT_TRUE(Wait_Until([&] { return program.Ecu().Program_Baud() == 115200; }, 30000)) << program.Describe();
    EXPECT_EQ(program.Ecu().Received(), "");
    program.Ecu().Power_Cycle(300);
    ASSERT_TRUE(Found_Again(program)) << program.Describe();
    Close_Boxes(program, 2);
    EXPECT_EQ(program.Ecu().Chip_Image(Ecu_Chip::Fuel), fuel);
    EXPECT_EQ(program.Ecu().Chip_Image(Ecu_Chip::Aux), aux);
    Expect_Tuning_Keys(program);
}

// Disconnect (F2) part way through a read, with the transfer's window in
// front: the transfer ends with its box, no file is written, and nothing more
// is sent. Connect (F1) finishes the read the ECU was left inside and finds
// it again; nothing in the ECU changed, and the keys work.
void Disconnect_During_A_Read(Desktop_Program& program, bool upload)
{
    std::string log(Ecu_Log_Size, '\0');
    for (size_t i = 0; i < log.size(); ++i)
        log[i] = static_cast<char>(i * 3);
    program.Ecu().Set_Log_Buffer(log);
    const std::string before = Images(program);
    program.Ecu().Clear_Received();
    const std::string name = program.Folder() + "/cut";
    ASSERT_NO_FATAL_FAILURE(Start_Read(program, upload, name));
    ASSERT_TRUE(program.Wait_Active("Saving File")) << program.Describe();
    program.Desktop().Tap("F2");
    ASSERT_TRUE(program.Wait_Active("Ostrevane")) << program.Describe();
    Close_Boxes(program, upload ? 1 : 2);
    EXPECT_FALSE(Exists(name + (upload ? ".kvl" : ".kvt")));
    // Disconnected: the ECU is asked nothing more, and waits inside its read.
    const size_t sent = program.Ecu().Received().size();
    EXPECT_FALSE(Wait_Until([&] { return program.Ecu().Received().size() > sent; }, 2000));
    EXPECT_EQ(program.Ecu().Bulk(), upload ? Bulk_Mode::Log_Upload : Bulk_Mode::Chip_Read);
    program.Ecu().Clear_Received();
    program.Desktop().Tap("F1");
    ASSERT_TRUE(Found_Again(program)) << program.Describe();
    EXPECT_EQ(Images(program), before);
    ASSERT_TRUE(program.Wait_Tuning_Screen()) << program.Describe();
    Expect_Tuning_Keys(program);
}

void Disconnect_During_A_Save(Desktop_Program& program) { Disconnect_During_A_Read(program, false); }
void Disconnect_During_An_Upload(Desktop_Program& program) { Disconnect_During_A_Read(program, true); }

// The session ends (SIGTERM) while a box says a load failed: the program
// ends, and no box the load's end would open keeps it running.
void End_Signal_During_A_Loads_Box(Desktop_Program& program)
{
    const std::string name = program.Folder() + "/set";
    Write_Map(name + ".kvt", program.Ecu().Chip_Image(Ecu_Chip::Trig));
    Write_Map(name + ".kvf", program.Ecu().Chip_Image(Ecu_Chip::Fuel));
    Write_Map(name + ".kva", program.Ecu().Chip_Image(Ecu_Chip::Aux));
    program.Desktop().Tap("F3");
    Enter_Name(program, "Load File ", name);
    ASSERT_TRUE(Part_Way(program, Bulk_Mode::Chip_Write)) << program.Describe();
    program.Ecu().Stop_Streaming();
    ASSERT_TRUE(program.Wait_Active("Ostrevane")) << program.Describe();
}

Desktop_Start Offline()
{
    Desktop_Start start;
    start.Offline = true;
    return start;
}

Desktop_Start Small_Screen()
{
    Desktop_Start start;
    start.Width = 1024;
    start.Height = 768;
    return start;
}

const std::vector<Desktop_Row>& Rows()
{
    static const std::vector<Desktop_Row> rows = {
        {"KeysAfterFiveSaves", {}, Keys_After_Saves},
        {"KeysAfterFiveLoads", {}, Keys_After_Loads},
        {"KeysAfterFiveUploads", {}, Keys_After_Uploads},
        {"KeysAfterFivePathDialogs", {}, Keys_After_Path_Dialogs},
        {"KeysAfterMainWindowQuestion", {}, Keys_After_Main_Window_Question},
        {"KeysAfterDialogQuestion", {}, Keys_After_Dialog_Question},
        {"KeysAfterDialogMessage", {}, Keys_After_Dialog_Message},
        {"KeysAfterMainWindowMessage", {}, Keys_After_Main_Window_Message},
        {"KeysAfterConfigurationKeep", {}, Keys_After_Configuration_Keep},
        {"KeysAfterEscOnEveryScreen", {}, Keys_After_Esc_On_Every_Screen},
        {"KeysAfterEscOnEveryScreenSmallScreen", Small_Screen(), Keys_After_Esc_On_Every_Screen},
        {"KeysAfterEscOnTheTuningScreen", {}, Keys_After_Esc_On_The_Tuning_Screen},
        {"EscClosesEveryScreenOffline", Offline(), Esc_Closes_Every_Screen_Offline},
        {"TypedNameReplacesTheRecentOne", {}, Typed_Name_Replaces_The_Recent_One},
        {"AdapterPulledDuringASave", {}, Adapter_Pulled_During_A_Save},
        {"AdapterPulledDuringALoad", {}, Adapter_Pulled_During_A_Load},
        {"AdapterPulledDuringAnUpload", {}, Adapter_Pulled_During_An_Upload},
        {"DisconnectDuringASave", {}, Disconnect_During_A_Save},
        {"DisconnectDuringAnUpload", {}, Disconnect_During_An_Upload},
        {"EndSignalDuringALoadsBox", {}, End_Signal_During_A_Loads_Box},
    };
    return rows;
}

class Desktop_Rows : public ::testing::TestWithParam<size_t> {};

TEST_P(Desktop_Rows, Row)
{
    const Desktop_Row& row = Rows()[GetParam()];
    Desktop_Program program(row.Start);
    ASSERT_EQ(program.Failure(), "");
    if (!row.Start.Offline) {
        ASSERT_TRUE(program.Wait_Tuning_Screen()) << program.Describe();
    }
    row.Run(program);
    EXPECT_EQ(program.End(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, Desktop_Rows, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Rows()[info.param].Name); });

} // namespace
