/*
 * Plays the user's side of the long transfers: each helper presses the key or triggers the menu
 * entry, then fills in the dialog or screen that opens. The windows are reached through their
 * shared Instance(), so what one test leaves in them could meet the next; TearDown therefore
 * unloads them and clears the recent names. Sample_Log and Wait_For_Bytes_After serve tests that
 * check the data or step in midway.
 */
#include "support/user_exchanges.h"

#include <initializer_list>
#include <string>
#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "ecu/line_hold.h"
#include "shell/frm_main.h"
#include "support/dialog_test_support.h"
#include "support/map_files.h"
#include "support/test_ecu.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_save.h"
#include "transfer/map_file_names.h"

void User_Exchanges::SetUp() { Dialog_Test_Support::Clear_Recent(); } // the dialogs open on an empty name box

void User_Exchanges::TearDown()
{
    // The windows go before the base class takes down what the fixture set up beneath them.
    for (Program_Window* window : std::initializer_list<Program_Window*>{
             &frm_File_Save::Instance(), &frm_File_Load::Instance(), &frm_Log_Save::Instance(),
             &frm_Configtune::Instance()})
        window->Unload();
    Program_Fixture::TearDown();
    Dialog_Test_Support::Clear_Recent();
}

std::string User_Exchanges::Sample_Log()
{
    std::string log(Ecu_Log_Size, '\0');
    // Neighbours differ by 13, or by 14 where i / 256 goes up: bytes 255 and 256 are 243 and 1.
    // That term also tells blocks apart, as bytes 0 and 256 are 0 and 1.
    for (size_t i = 0; i < log.size(); ++i)
        log[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return log;
}

bool User_Exchanges::Wait_For_Bytes_After(const Test_Ecu& ecu, char letter, long bytes)
{
    return ecu.Wait_For_Received(
        [&](const std::string& r) {
            // Counts from the first occurrence of the letter: for "xP.." and 'P' that is 4 - 1 - 1
            // = 2 bytes. An earlier 'P' in the record would start the count too soon.
            const size_t at = r.find(letter);
            return at != std::string::npos && static_cast<long>(r.size() - at - 1) >= bytes;
        },
        30000);
}

void User_Exchanges::Save_Maps(Test_Ecu&, const QString& folder)
{
    Type(Qt::Key_F4);
    Enter_File_Name(frm_File_Save::Instance(), folder + QStringLiteral("/save"));
}

void User_Exchanges::Load_Maps(Test_Ecu& ecu, const QString& folder)
{
    const Ecu_Chip chips[] = {Ecu_Chip::Trig, Ecu_Chip::Fuel, Ecu_Chip::Aux};
    const Map_File_Kind kinds[] = {Map_File_Kind::Trig, Map_File_Kind::Fuel, Map_File_Kind::Aux};
    for (size_t chip = 0; chip < 3; ++chip) {
        std::string image = ecu.Chip_Image(chips[chip]);
        // XOR with a value other than zero changes every byte: 0x00 becomes 0x5A and 0xFF becomes
        // 0xA5.
        for (char& c : image)
            c = static_cast<char>(static_cast<uint8_t>(c) ^ 0x5A);
        Write_Map_File(folder + QStringLiteral("/load") + Map_File_Extension(kinds[chip]), image);
    }
    Type(Qt::Key_F3);
    Enter_File_Name(frm_File_Load::Instance(), folder + QStringLiteral("/load.kvt"));
}

void User_Exchanges::Upload_Log(Test_Ecu&, const QString& folder)
{
    Main_Window().submenu_Data_Log->trigger();
    Enter_File_Name(frm_Log_Save::Instance(), folder + QStringLiteral("/log.kvl"));
}

void User_Exchanges::Apply(Test_Ecu&, const QString&)
{
    frm_Configtune& screen = frm_Configtune::Instance();
    Type(Qt::Key_F5);
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(Run_Until([&] { return screen.Is_Loaded() && screen.SSTab->isVisible(); }, 10000));
    screen.Numeric(QStringLiteral("key_Max_Rpm"))->var_Raw(245);
    QTest::mouseClick(screen.com_Apply, Qt::LeftButton);
    ASSERT_TRUE(Run_Until([] { return !Line_Held(); }, 30000));
}
