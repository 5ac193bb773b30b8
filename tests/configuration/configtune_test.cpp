// The configuration screen as the other windows meet it: its caption and how
// it answers the broadcasts.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "configuration/frm_configtune.h"
#include "core/broadcasts.h"
#include "core/link_table.h"
#include "core/link_window.h"
#include "core/window_registry.h"
#include "shell/frm_main.h"
#include "support/program_fixture.h"

namespace {

// A window that notes every link it is handed.
class Recording_Window : public Link_Window {
public:
    QString Caption() const override { return QStringLiteral("Recorder"); }
    void Process_Link_Data() override
    {
        const Link_Entry& link = Link_Table[static_cast<size_t>(Get_Current_Link())];
        Received << link.Link_Source + QLatin1Char('/') + link.Link_Command;
    }
    QStringList Received;
};

class Configtune_Test : public Program_Fixture {
protected:
    void TearDown() override
    {
        frm_Configtune::Instance().Unload();
        Window_Registry::Unload(&recorder);
        Program_Fixture::TearDown();
    }

    static void Send(Link_Window& window, const QString& source, const QString& command)
    {
        const int slot = Set_Link(source, command);
        window.Activate_Link_Processing();
        Clear_Link(slot);
    }

    Recording_Window recorder;
};

} // namespace

TEST_F(Configtune_Test, IsAChildOfTheMainWindowCaptionedWithALeadingBlank)
{
    Start_Program();
    frm_Configtune& screen = frm_Configtune::Instance();
    screen.Show_Window();
    EXPECT_EQ(screen.Caption(), QStringLiteral(" Setup Z"));
    auto* frame = qobject_cast<QMdiSubWindow*>(screen.Frame_Widget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Main_Window().Mdi_Area()->subWindowList().contains(frame));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" Setup Z"));
    EXPECT_TRUE(Main_Window().Is_Form_Loaded(QStringLiteral("frm_Configtune")));
}

TEST_F(Configtune_Test, PauseAndRunSwitchStoppedAndOtherLinksAreIgnored)
{
    Start_Program();
    frm_Configtune& screen = frm_Configtune::Instance();
    screen.Show_Window();

    Send(screen, QStringLiteral("Auto"), QStringLiteral("Pause"));
    EXPECT_TRUE(screen.Stopped);
    // Unlike the map screens, the resets do not wake it, and it answers no "Main" link.
    for (const char* command : {"LReset", "CFReset"}) {
        Send(screen, QStringLiteral("Auto"), QString::fromLatin1(command));
        EXPECT_TRUE(screen.Stopped) << command;
    }
    const int slot = Set_Link(QStringLiteral("Main"), QStringLiteral("Start"));
    screen.Activate_Link_Processing();
    EXPECT_EQ(Links_Used, 1); // not its link to release
    Clear_Link(slot);
    EXPECT_TRUE(screen.Stopped);
    EXPECT_TRUE(screen.Is_Loaded());

    Send(screen, QStringLiteral("Auto"), QStringLiteral("Run"));
    EXPECT_FALSE(screen.Stopped);
    EXPECT_EQ(Links_Used, 0);
}

TEST_F(Configtune_Test, CloseCancelsTheScreenTellingEveryWindowTheConfigurationIsReset)
{
    Start_Program();
    Window_Registry::Load(&recorder);
    frm_Configtune& screen = frm_Configtune::Instance();
    screen.Show_Window();

    Close_All_Forms();
    EXPECT_FALSE(screen.Is_Loaded());
    EXPECT_FALSE(screen.Frame_Widget()->isVisible());
    // The screen, loaded last, is closed first: its reset reaches the recorder before the close does.
    EXPECT_EQ(recorder.Received, (QStringList{QStringLiteral("Auto/CFReset"), QStringLiteral("Auto/Close")}));
    EXPECT_EQ(Links_Used, 0);
}
