// The key-assignment window as the user sees it, and how the help file is found.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "core/path_helpers.h"
#include "platform/desktop_open.h"
#include "platform/settings_store.h"
#include "platform/vb_color.h"
#include "platform/vb_font.h"
#include "shell/frm_menu.h"
#include "shell/help_file.h"
#include "support/dialog_script.h"
#include "support/file_size_limit.h"
#include "support/test_environment.h"

namespace {

// The window is one shared instance, so a test that leaves it shown would hand that state to the
// next one; TearDown unloads it each time. The helpers find labels by their exact text, because
// the tests check what the user reads and not how the window is built.
class Key_Menu_Test : public ::testing::Test {
protected:
    void TearDown() override { frm_Menu::Instance().Unload(); }

    // Gives the first label with this text at any depth below the window, or null when there is
    // none, so callers assert on the result before they use it.
    static QLabel* Label(const QString& text)
    {
        for (QLabel* label : frm_Menu::Instance().findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
    // Collects each match where Label() stops at the first, which lets a test notice that a key is
    // listed twice.
    static QList<QLabel*> Labels(const QString& text)
    {
        QList<QLabel*> found;
        for (QLabel* label : frm_Menu::Instance().findChildren<QLabel*>())
            if (label->text() == text)
                found << label;
        return found;
    }
    // Both colour helpers read the widget's palette and not drawn pixels, so a colour set by other
    // means than the palette would not be seen here.
    static QColor Text_Color(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
    static QColor Back_Color(const QWidget* widget) { return widget->palette().color(QPalette::Window); }
};

// The kinds group the keys by the colour they are drawn in, not by what they do: Space counts as
// Cursor, the digits 1 to 8 as Letter, and '9' has a kind to itself.
enum Kind { Cursor, Letter, Function, Nine };

// Key and Description are compared with the labels character by character, so the trailing " -",
// the double space in "load  a Map" and the single space beside F11 and F12 all count.
struct Row {
    const char* Key;
    const char* Description;
    Kind Kind_Of_Key;
};

// Each Key has to be unique in this table and in the window, since it is the handle by which the
// test finds the row.
const Row Rows[] = {
    {"Left -", "Move Active Load Site one Left", Cursor},
    {"Right -", "Move Active Load Site one Right", Cursor},
    {"Home -", "Move to First Active Load Site", Cursor},
    {"End -", "Move to Last Active Load Site", Cursor},
    {"PgUp -", "Next RPM Range", Cursor},
    {"PgDown -", "Last RPM Range", Cursor},
    {"Up -", "Small Increase", Cursor},
    {"Down -", "Small Decrease", Cursor},
    {"Ins -", "Large Increase", Cursor},
    {"Del -", "Large Decrease", Cursor},
    {"'I' -", "Switch Between Injection and Ignition", Letter},
    {"'A' -", "On/Off All Ranges the Same Change", Letter},
    {"'H' -", "On/Off Active Site History", Letter},
    {"'1' -", "On/Off Auto Follow Load", Letter},
    {"'R' or '2' -", "On/Off Auto Follow RPM", Letter},
    {"'3' -", "On/Off Auto Ramp Graph", Letter},
    {"'4' -", "On/Off Show Lambda Modification", Letter},
    {"Space -", "On/Off Ramp Marker", Cursor},
    {"'5' -", "Trig Chip Select", Letter},
    {"'6' -", "Ignition Chip Select", Letter},
    {"'7' -", "Fuel Chip Select", Letter},
    {"'8' -", "Aux Chip Select", Letter},
    {"'9' -", "Configuration and Setup", Nine},
    {"'F6' -", "Fuel Correction maps", Function},
    {"'F7' -", "Ignition Correction maps", Function},
    {"'F8' -", "Gpo & Auxillary & Gearbox maps", Function},
    {"'F9' -", "Data Logging View", Function},
    {"'F11' -", " ", Function},
    {"'F12' -", " ", Function},
    {"'F' -", "Injection and Ignition map", Letter},
    {"'F1' -", "Connect to ECU", Function},
    {"'F2' -", "Disconnect from ECU", Function},
    {"'F3' -", "load  a Map from Disk to ECU", Function},
    {"'F4' -", "Save a Map from ECU to Disk", Function},
    {"'M' -", "Show Key Assignment menu", Letter},
    {"'L' -", "Activate and DeActivate Logging", Letter},
    {"'S' -", "Show Logged Data", Letter},
    {"'P' -", "Engine Data Panel", Letter},
    {"'D' -", "Apply Config with out Closing", Letter},
};

// The description that sits on the same line to the right of a key text.
QLabel* Description_Beside(const QLabel* key)
{
    // Positions are converted to window coordinates because two labels may have different parents,
    // and their own coordinates could not be compared then.
    const QPoint key_middle = key->mapTo(&frm_Menu::Instance(), key->rect().center());
    for (QLabel* label : frm_Menu::Instance().findChildren<QLabel*>()) {
        if (label == key)
            continue;
        // QRect's bottom() is top plus height minus 1, the last row inside the label, which is why
        // the test below compares with >= and not >.
        const QRect area(label->mapTo(&frm_Menu::Instance(), QPoint(0, 0)), label->size());
        // A match starts right of the key's middle, covers the middle's height and begins less
        // than one key width away. With a key at x 100 and 60 wide the middle is 129, so a
        // description may start from 130 to 188. The width bound keeps out a label from a column
        // further right. The first match is returned, not the nearest.
        if (area.left() > key_middle.x() && area.top() <= key_middle.y() && area.bottom() >= key_middle.y() &&
            area.left() - key_middle.x() < key->width())
            return label;
    }
    return nullptr;
}

} // namespace

TEST_F(Key_Menu_Test, IsATopLevelWindowOfItsOwnKeptOnTop)
{
    frm_Menu& menu = frm_Menu::Instance();
    // The window has to be shown before the flags are read, as the stay-on-top flag is present
    // only while it is open; the Escape test checks that it goes again.
    menu.Show_Window();
    EXPECT_TRUE(menu.Is_Shown());
    EXPECT_TRUE(menu.isWindow());
    EXPECT_EQ(menu.parentWidget(), nullptr);
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("Key Assignment Menu"));
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(menu.minimumSize(), menu.maximumSize()); // a fixed border
    EXPECT_EQ(Back_Color(&menu), Vb_Color(Vb_Rgb(64, 64, 64)));
}

TEST_F(Key_Menu_Test, ShowsEveryKeyWithItsDescriptionInItsColours)
{
    frm_Menu& menu = frm_Menu::Instance();
    menu.Show_Window();
    // Description_Beside() works on positions, so the pending show and layout events are handled
    // before anything is measured.
    QApplication::processEvents();

    const QLabel* title = Label(QStringLiteral("Zelt(Version 1.0)"));
    ASSERT_NE(title, nullptr);
    // The white ground is looked up on the title's parent, the area around the text, not on the
    // label itself.
    EXPECT_EQ(Back_Color(title->parentWidget()), QColor(Qt::white));

    const QLabel* strip = Label(QStringLiteral("Program functions assigned to certain Buttons on the keyboard."));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(Text_Color(strip), QColor(Qt::white));
    const QColor strip_back = Back_Color(strip);
    // Only the hue is fixed: some green with no red or blue, so the exact shade may change without
    // breaking the test.
    EXPECT_GT(strip_back.green(), 0);
    EXPECT_EQ(strip_back.red(), 0);
    EXPECT_EQ(strip_back.blue(), 0);

    for (const char* group : {"Map Control Keys", "Map Activation Keys", "Other Keys"}) {
        const QLabel* label = Label(QString::fromLatin1(group));
        ASSERT_NE(label, nullptr) << group;
        EXPECT_TRUE(label->font().bold()) << group;
        EXPECT_TRUE(label->font().underline()) << group;
        const QColor colour = Text_Color(label);
        // Blue strictly between 0 and 255 asks for a dark blue; pure (0, 0, 255) would fail.
        EXPECT_TRUE(colour.red() == 0 && colour.green() == 0 && colour.blue() > 0 && colour.blue() < 255) << group;
    }

    // Holds the colour of the first row met for each kind, which later rows of that kind must
    // match.
    std::map<Kind, QColor> kind_colours;
    for (const Row& row : Rows) {
        const QString key_text = QString::fromUtf8(row.Key);
        // A fatal check, so a key without a label ends the test before the null from Label() is
        // used below.
        ASSERT_EQ(Labels(key_text).size(), 1) << row.Key;
        const QLabel* key = Label(key_text);
        EXPECT_TRUE(key->alignment().testFlag(Qt::AlignRight)) << row.Key;
        // The expected family is taken from Vb_Font and not written as "Arial", so the test
        // follows whatever family Vb_Font gives for that name.
        EXPECT_EQ(key->font().family(), Vb_Font(QStringLiteral("Arial"), 9).family()) << row.Key;
        EXPECT_EQ(key->font().pointSizeF(), 9.0) << row.Key;
        EXPECT_TRUE(key->font().bold()) << row.Key;
        const QLabel* description = Description_Beside(key);
        ASSERT_NE(description, nullptr) << row.Key;
        EXPECT_EQ(description->text(), QString::fromUtf8(row.Description)) << row.Key;
        EXPECT_EQ(Text_Color(description), Vb_Color(Vb_Rgb(64, 64, 64))) << row.Key;
        EXPECT_TRUE(description->font().bold()) << row.Key;

        // Every key of a kind in one colour, each kind in its own.
        const auto [known, added] = kind_colours.emplace(row.Kind_Of_Key, Text_Color(key));
        // emplace leaves an existing entry alone and returns it, so "Left -" stores the Cursor
        // colour and "Space -" is later compared with it. The first row of a kind is compared with
        // itself.
        EXPECT_EQ(Text_Color(key), known->second) << row.Key;
    }
    // All four kinds must be present before the lookups below, because operator[] would quietly
    // add an invalid colour for an absent one.
    ASSERT_EQ(kind_colours.size(), 4u);
    const QColor dark_red = kind_colours[Cursor], blue = kind_colours[Letter];
    const QColor green = kind_colours[Function], bright_blue = kind_colours[Nine];
    EXPECT_TRUE(dark_red.red() > 0 && dark_red.red() < 255 && dark_red.green() == 0 && dark_red.blue() == 0);
    EXPECT_TRUE(blue.red() == 0 && blue.green() == 0 && blue.blue() > 0);
    EXPECT_TRUE(green.red() == 0 && green.green() > 0 && green.blue() == 0);
    // Nine must differ from Letter, and the checks below also rule out the other two: its blue is
    // at least Letter's, which is above 0, while dark red and green have no blue.
    EXPECT_NE(bright_blue, blue);
    EXPECT_EQ(bright_blue.red(), 0);
    EXPECT_GE(bright_blue.blue(), blue.blue());
    // Lightness is the mean of the largest and smallest channel. With red at 0 it is half the
    // largest, so (0, 0, 255) passes against (0, 0, 128).
    EXPECT_GT(bright_blue.lightness(), blue.lightness());
}

TEST_F(Key_Menu_Test, EscapeClosesTheWindowAndOtherKeysDoNothing)
{
    frm_Menu& menu = frm_Menu::Instance();
    menu.Show_Window();
    // A, F1, Space and M are themselves listed in the window as shortcuts; pressed here, they must
    // leave it open.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_F1, Qt::Key_Space, Qt::Key_M}) {
        QTest::keyClick(&menu, key);
        EXPECT_TRUE(menu.Is_Shown()) << key;
    }
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.Is_Shown());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Opened again it is on top again, and sees the key before a control does.
    menu.Show_Window();
    EXPECT_TRUE(menu.Is_Shown());
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Any label would serve; this time the key is sent to a child and not to the window.
    QLabel* control = Label(QStringLiteral("'F' -"));
    ASSERT_NE(control, nullptr);
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(menu.Is_Shown());
}

TEST_F(Key_Menu_Test, HidingTheWindowFromOutsideUnloadsIt)
{
    frm_Menu& menu = frm_Menu::Instance();
    menu.Show_Window();
    // hide() goes round Unload(), so the window has to notice by itself that it vanished and drop
    // both its shown state and the stay-on-top flag.
    menu.hide();
    EXPECT_FALSE(menu.Is_Shown());
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    menu.Show_Window();
    EXPECT_TRUE(menu.isVisible());
    menu.close(); // the title bar's close button
    EXPECT_FALSE(menu.Is_Shown());
}

namespace {

// Each test starts with no remembered path and no help file beside the program, the two places
// that are tried before the user is asked. Opening is replaced by a handler that only notes the
// path, so no help viewer starts.
class Help_File_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Delete_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Help"), QStringLiteral("Default_Path"));
        QFile::remove(Program_Help_File());
        Set_Open_Handler([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is taken out before the fixture is destroyed; a
        // later call would otherwise write to a dead list.
        Set_Open_Handler({});
        QFile::remove(Program_Help_File());
    }

    // No separator is added, so App_Path() has to end with one.
    static QString Program_Help_File() { return App_Path() + QStringLiteral("Ostrevane.hlp"); }
    static QString Remembered() { return Get_Help_Path(); }
    static void Remember(const QString& path)
    {
        Save_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Help"), QStringLiteral("Default_Path"), path);
    }
    static QString Make_File(const QString& path)
    {
        // Creates the folders on the way, since opening a file for writing does not.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The file is closed when it goes out of scope, before the caller uses
        // the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("help");
        return path;
    }

    // Stands in for the user: it records each dialog and box and gives prepared answers. A file
    // dialog without an answer counts as cancelled.
    Dialog_Script script;
    QStringList opened;
};

} // namespace

TEST_F(Help_File_Test, TheProgramsOwnHelpFileIsOpenedWithoutAskingOrRemembering)
{
    Make_File(Program_Help_File());
    Show_Help_File();
    EXPECT_EQ(opened, QStringList{Program_Help_File()});
    EXPECT_TRUE(script.File_Dialogs().empty());
    EXPECT_EQ(Remembered(), QString()); // never written

    // It wins over a remembered place.
    opened.clear();
    const QString elsewhere = Make_File(Test_Root() + QStringLiteral("/docs/Ostrevane.HLP"));
    Remember(elsewhere);
    Show_Help_File();
    EXPECT_EQ(opened, QStringList{Program_Help_File()});
    EXPECT_EQ(Remembered(), elsewhere);
}

TEST_F(Help_File_Test, ARememberedHelpFileIsOpenedWhileItExists)
{
    const QString remembered = Make_File(Test_Root() + QStringLiteral("/docs/Ostrevane.HLP"));
    Remember(remembered);
    Show_Help_File();
    EXPECT_EQ(opened, QStringList{remembered});
    EXPECT_TRUE(script.File_Dialogs().empty());

    // Gone since: nothing is opened, and nobody is asked.
    opened.clear();
    QFile::remove(remembered);
    // A remembered path whose file is gone is not the same as none at all: it leads neither to a
    // question nor to clearing the setting.
    Show_Help_File();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(script.File_Dialogs().empty());
    EXPECT_EQ(Remembered(), remembered);
}

TEST_F(Help_File_Test, WithoutAnyTheUserIsAskedAndTheAnswerRemembered)
{
    // Cancelled: nothing opened, nothing stored.
    Show_Help_File();
    ASSERT_EQ(script.File_Dialogs().size(), 1u);
    const File_Dialog_Request& request = script.File_Dialogs()[0];
    EXPECT_FALSE(request.Save);
    EXPECT_EQ(request.Title, QStringLiteral("Locate Ostrevane Help File."));
    EXPECT_EQ(request.Filter, QStringLiteral("Ostrevane Help File (Ostrevane.HLP)|Ostrevane.HLP"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Remembered(), QString());

    const QString chosen = Make_File(Test_Root() + QStringLiteral("/manuals/Ostrevane.HLP"));
    // The answer is queued first because the dialog is opened and answered inside
    // Show_Help_File().
    script.Answer_File(chosen);
    Show_Help_File();
    EXPECT_EQ(opened, QStringList{chosen});
    EXPECT_EQ(Remembered(), chosen);

    // The next time it is found without a question.
    Show_Help_File();
    // Two requests over three calls: the cancelled one and the answered one. The third call used
    // the remembered path.
    EXPECT_EQ(script.File_Dialogs().size(), 2u);
    EXPECT_EQ(opened, (QStringList{chosen, chosen}));
}

TEST_F(Help_File_Test, AnAnswerThatCannotBeRememberedIsOpenedAndTheUserToldWhy)
{
    // The help file is made before the limit below begins, since making it writes to disk too.
    const QString chosen = Make_File(Test_Root() + QStringLiteral("/manuals/Ostrevane.HLP"));
    script.Answer_File(chosen);
    {
        // The limit ends with this block, so it meets the writing of the setting but not the
        // checks that follow.
        File_Size_Limit full_disk(1);
        Show_Help_File();
    }
    // Failing to store the path must not cost the user the help file just chosen.
    EXPECT_EQ(opened, QStringList{chosen});
    EXPECT_EQ(Remembered(), QString());
    ASSERT_EQ(script.Boxes().size(), 1u);
    const Box_Request& box = script.Boxes()[0];
    EXPECT_EQ(box.Title, QStringLiteral("Settings Not Saved"));
    EXPECT_EQ(box.Icon, Box_Icon::Critical);
    // Only the start and end of the message are fixed, so the reason between them may vary.
    EXPECT_TRUE(box.Text.startsWith(QStringLiteral("The settings could not be saved in ") + Settings_File(QStringLiteral("Ostrevane"))))
        << box.Text.toStdString();
    EXPECT_TRUE(box.Text.endsWith(QStringLiteral("The setting keeps the value it had before."))) << box.Text.toStdString();
}
