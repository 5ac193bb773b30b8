// The four file dialogs as the other windows meet them: captions, kept on
// top, pausing the other windows while open and waking the last one after.
#include <QPushButton>
#include <QTest>

#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/window_registry.h"
#include "ecu/connection.h"
#include "platform/vb_timer.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"
#include "transfer/frm_file_load.h"
#include "transfer/frm_file_save.h"
#include "transfer/frm_log_load.h"
#include "transfer/frm_log_save.h"

namespace {

// A window that notes every link it is handed and pauses like a screen.
class Recording_Window : public Link_Window {
public:
    explicit Recording_Window(QString caption) : caption_(std::move(caption)) {}
    QString Caption() const override { return caption_; }
    void Process_Link_Data() override
    {
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Received << link.Link_Source + QLatin1Char('/') + link.Link_Command;
        if (link.Link_Command == QLatin1String("Pause"))
            Stopped = true;
        else if (link.Link_Command == QLatin1String("Run"))
            Stopped = false;
    }
    QStringList Received;

private:
    QString caption_;
};

struct Dialog_Case {
    const char* Name;
    Program_Window& (*Window)();
    QPushButton* (*Cancel)();
    QString Caption;
};

const Dialog_Case Dialogs[] = {
    {"frm_File_Load", [] () -> Program_Window& { return frm_File_Load::Instance(); },
     [] { return frm_File_Load::Instance().com_Cancel; }, QStringLiteral("Load File ")},
    {"frm_File_Save", [] () -> Program_Window& { return frm_File_Save::Instance(); },
     [] { return frm_File_Save::Instance().com_Cancel; }, QStringLiteral("Save to File")},
    {"frm_Log_Load", [] () -> Program_Window& { return frm_Log_Load::Instance(); },
     [] { return frm_Log_Load::Instance().com_Cancel; }, QStringLiteral("Load File ")},
    {"frm_Log_Save", [] () -> Program_Window& { return frm_Log_Save::Instance(); },
     [] { return frm_Log_Save::Instance().com_Cancel; }, QStringLiteral("Save to File")},
};

class File_Dialogs_Test : public Program_Fixture {
protected:
    void TearDown() override
    {
        for (const Dialog_Case& dialog : Dialogs)
            dialog.Window().Unload();
        Window_Registry::Unload(&first);
        Window_Registry::Unload(&second);
        Program_Fixture::TearDown();
    }

    // Two screens open beside the main window, as when a menu command opens a dialog.
    void Load_Screens()
    {
        Window_Registry::Load(&first);
        Window_Registry::Load(&second);
    }

    static void Send(Link_Window& window, const QString& command)
    {
        const int slot = Set_Link(QStringLiteral("Auto"), command);
        window.Activate_Link_Processing();
        Clear_Link(slot);
    }

    Recording_Window first{QStringLiteral("First")};
    Recording_Window second{QStringLiteral("Second")};
};

} // namespace

TEST_F(File_Dialogs_Test, EachDialogIsAToolWindowOnTopWithItsCaption)
{
    Start_Program();
    for (const Dialog_Case& dialog : Dialogs) {
        Program_Window& window = dialog.Window();
        window.Stopped = true; // whatever it was, opening clears it
        window.Show_Window();
        EXPECT_EQ(window.Caption(), dialog.Caption) << dialog.Name;
        EXPECT_EQ(window.windowTitle(), dialog.Caption) << dialog.Name;
        EXPECT_EQ(QString::fromLatin1(window.metaObject()->className()), QString::fromLatin1(dialog.Name));
        EXPECT_TRUE(window.isWindow()) << dialog.Name;
        EXPECT_EQ(window.parentWidget(), &Main_Window()) << dialog.Name;
        EXPECT_EQ(window.windowType(), Qt::Tool) << dialog.Name;
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << dialog.Name;
        EXPECT_TRUE(window.isVisible()) << dialog.Name;
        EXPECT_FALSE(window.Stopped) << dialog.Name;
        window.Unload();
    }
}

TEST_F(File_Dialogs_Test, OpeningPausesTheOthersAndCancelWakesTheOnePausedLast)
{
    Start_Program();
    Load_Screens();
    for (const Dialog_Case& dialog : Dialogs) {
        first.Received.clear();
        second.Received.clear();
        first.Stopped = second.Stopped = false;
        Disable_Keyboard_Timer();
        Program_Window& window = dialog.Window();
        window.Show_Window();
        EXPECT_TRUE(first.Stopped) << dialog.Name;
        EXPECT_TRUE(second.Stopped) << dialog.Name;

        QTest::mouseClick(dialog.Cancel(), Qt::LeftButton);
        EXPECT_FALSE(window.Is_Loaded()) << dialog.Name;
        EXPECT_FALSE(window.isVisible()) << dialog.Name;
        EXPECT_TRUE(first.Stopped) << dialog.Name; // only the last one paused wakes
        EXPECT_FALSE(second.Stopped) << dialog.Name;
        EXPECT_EQ(second.Received, (QStringList{QStringLiteral("Auto/Pause"), QStringLiteral("Auto/Run")}));
        EXPECT_TRUE(Main_Window().tmr_Keyboard->Enabled()) << dialog.Name;
        EXPECT_EQ(Links_Used, 0);
    }
}

TEST_F(File_Dialogs_Test, APauseClosesTheDialogAndOtherLinksAreIgnored)
{
    Start_Program();
    Load_Screens();
    for (const Dialog_Case& dialog : Dialogs) {
        Program_Window& window = dialog.Window();
        window.Show_Window();
        for (const char* ignored : {"Close", "Run", "CFReset", "LReset"}) {
            Send(window, QString::fromLatin1(ignored));
            EXPECT_TRUE(window.Is_Loaded()) << dialog.Name << " " << ignored;
        }
        Disable_Keyboard_Timer();
        Send(window, QStringLiteral("Pause"));
        EXPECT_FALSE(window.Is_Loaded()) << dialog.Name;
        EXPECT_FALSE(second.Stopped) << dialog.Name;
        EXPECT_TRUE(Main_Window().tmr_Keyboard->Enabled()) << dialog.Name;
        EXPECT_EQ(Links_Used, 0) << dialog.Name;
    }
}

TEST_F(File_Dialogs_Test, DialogsOfTheSameCaptionLeaveEachOtherOpen)
{
    Start_Program();
    frm_File_Load::Instance().Show_Window();
    frm_Log_Load::Instance().Show_Window(); // also "Load File "
    EXPECT_TRUE(frm_File_Load::Instance().Is_Loaded());

    frm_File_Save::Instance().Show_Window(); // another caption: the load dialogs close
    EXPECT_FALSE(frm_File_Load::Instance().Is_Loaded());
    EXPECT_FALSE(frm_Log_Load::Instance().Is_Loaded());
    frm_Log_Save::Instance().Show_Window(); // also "Save to File"
    EXPECT_TRUE(frm_File_Save::Instance().Is_Loaded());
    EXPECT_EQ(Links_Used, 0);
}
