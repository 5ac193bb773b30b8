// After a map save, a map load or an ECU-log upload started from the tuning
// screen, the ECU stands on the chip, page and cursor cell the screen showed,
// and the screen takes the user's keys at once: the next Up steps exactly the
// cell it shows, on the chip and page it shows.
#include <functional>
#include <string>
#include <vector>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ecu/line_hold.h"
#include "map_screens/tuner_fixture.h"
#include "platform/text_file.h"
#include "support/dialog_test_support.h"
#include "support/map_files.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"
#include "transfer/frm_pro_load.h"
#include "transfer/map_file_names.h"

namespace {

// Every byte of every chip differs from its neighbours and stays far from 0
// and 255: any step lands where it can be told from the rest.
uint8_t Start_Value(int chip, int address) { return static_cast<uint8_t>((address * 7 + chip * 50) % 200 + 20); }

using Images = std::vector<std::string>; // trig, fuel, aux

Images Images_Of(const Test_Ecu& ecu)
{
    return {ecu.Chip_Image(Ecu_Chip::Trig), ecu.Chip_Image(Ecu_Chip::Fuel), ecu.Chip_Image(Ecu_Chip::Aux)};
}

// The bytes that differ, as "chip page.cell before->after; ".
std::string Changes(const Images& before, const Images& after)
{
    std::string out;
    for (size_t chip = 0; chip < before.size(); ++chip)
        for (size_t a = 0; a < before[chip].size() && a < after[chip].size(); ++a)
            if (before[chip][a] != after[chip][a])
                out += std::to_string(chip) + ' ' + std::to_string(a / 32) + '.' + std::to_string(a % 32) + ' '
                       + std::to_string(static_cast<uint8_t>(before[chip][a])) + "->"
                       + std::to_string(static_cast<uint8_t>(after[chip][a])) + "; ";
    return out;
}

const char* Chip_Name(Ecu_Chip chip) { return chip == Ecu_Chip::Trig ? "trig" : chip == Ecu_Chip::Fuel ? "fuel" : "aux"; }

class Transfer_End_Test : public Tuner_Fixture {
protected:
    void SetUp() override
    {
        Tuner_Fixture::SetUp();
        Dialog_Test_Support::Clear_Recent(); // the dialogs open on an empty name box
    }
    void TearDown() override
    {
        for (Program_Window* window : std::initializer_list<Program_Window*>{
                 &frm_File_Save::Instance(), &frm_File_Load::Instance(), &frm_Log_Save::Instance()})
            window->Unload();
        Tuner_Fixture::TearDown();
        Dialog_Test_Support::Clear_Recent();
    }


public:
    QTemporaryDir dir;
};

struct End_Row {
    const char* Name;
    // Opens the dialog and runs it to its end; `images` gets what it leaves in the chips.
    std::function<void(Transfer_End_Test&, Test_Ecu&, Images& images)> Run;
};

} // namespace

TEST_F(Transfer_End_Test, AfterTheTransferUpStepsTheCellTheTuningScreenShows)
{
    const End_Row rows[] = {
        {"F4, a three-chip save",
         [](Transfer_End_Test& test, Test_Ecu&, Images&) {
             Type(Qt::Key_F4);
             Enter_File_Name(frm_File_Save::Instance(), test.dir.filePath(QStringLiteral("save")));
         }},
        {"F3, a three-chip load",
         [](Transfer_End_Test& test, Test_Ecu&, Images& images) {
             // The maps differ from the ECU's; the configuration pages keep
             // the engine the setup read after the load finds sound.
             const Map_File_Kind kinds[] = {Map_File_Kind::Trig, Map_File_Kind::Fuel, Map_File_Kind::Aux};
             QString name = test.dir.filePath(QStringLiteral("load"));
             for (size_t chip = 0; chip < 3; ++chip) {
                 std::string& image = images[chip];
                 for (size_t a = 0; a < 62 * 32; ++a)
                     image[a] = static_cast<char>(static_cast<uint8_t>(image[a]) + 3);
                 name = Map_File_Name(name, kinds[chip]);
                 Write_Map_File(name, image);
                 image = As_Stored_By_Ecu(image);
             }
             Type(Qt::Key_F3);
             Enter_File_Name(frm_File_Load::Instance(), name);
         }},
        // The menu entry switches the ECU to its aux chip, which keeps the log.
        {"the ECU-log upload",
         [](Transfer_End_Test& test, Test_Ecu& ecu, Images&) {
             ecu.Set_Log_Buffer(std::string(4096, 'l'));
             Main_Window().submenu_Data_Log->trigger();
             Enter_File_Name(frm_Log_Save::Instance(), test.dir.filePath(QStringLiteral("log")));
         }},
    };
    for (const End_Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Test_Ecu ecu;
        for (int chip = 0; chip < 3; ++chip)
            for (int address = 0; address < Chip_Size; ++address)
                ecu.Set_Memory(static_cast<Ecu_Chip>(chip), address, Start_Value(chip, address));
        Connect(ecu);
        // The user works on fuel page 2 with the cursor on cell 5.
        Show(ecu, 2, 5);
        Images expected = Images_Of(ecu);
        script.Clear();
        // The ECU puts its cursor home while it reads or writes, as some do
        // (the simulated ECU with "C"): coming back takes the cursor as well.
        QTimer homing;
        QObject::connect(&homing, &QTimer::timeout, [&ecu] {
            if (ecu.Bulk() != Bulk_Mode::None)
                ecu.Set_Cursor(0);
        });
        homing.start(5);

        row.Run(*this, ecu, expected);
        if (HasFatalFailure())
            return;
        homing.stop();
        EXPECT_TRUE(script.Boxes().empty()) << script.Box_Texts();
        EXPECT_EQ(Changes(expected, Images_Of(ecu)), "") << "the transfer itself";

        // Where the ECU stands, as its frames showed it before the line was let go.
        EXPECT_EQ(Chip_Name(ecu.Selected_Chip()), std::string("fuel"));
        EXPECT_EQ(ecu.Page(), 2);
        EXPECT_EQ(ecu.Cursor(), 5);

        // At once: the key reaches the screen and steps the cell it shows.
        Type(Qt::Key_Up);
        expected[1][2 * 32 + 5] = static_cast<char>(static_cast<uint8_t>(expected[1][2 * 32 + 5]) + 1);
        EXPECT_TRUE(Run_Until([&] { return Changes(expected, Images_Of(ecu)).empty(); }, 5000))
            << "after Up: " << Changes(expected, Images_Of(ecu)) << "beeps " << script.Beeps() << ", the ECU on "
            << Chip_Name(ecu.Selected_Chip()) << " page " << ecu.Page() << " cursor " << ecu.Cursor();
        Wait_For_Frame(ecu);
        EXPECT_EQ(Changes(expected, Images_Of(ecu)), "");
        EXPECT_EQ(script.Beeps(), 0);
        // The screen shows fuel page 2 with the cursor on the bar of cell 5.
        EXPECT_EQ(Tuner().Keeper.Place.Chip, Chip_Fuel);
        EXPECT_EQ(Tuner().Keeper.Place.Page, 2);
        EXPECT_EQ(Tuner().Fuel_Cursor_Drawn(), 5);
        TearDown();
    }
}
