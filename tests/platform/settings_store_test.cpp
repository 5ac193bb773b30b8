/*
 * Saves settings and reads them back through the getters, then looks at the bytes of the .ini file
 * itself where its layout matters. Hand-edited files go in through Write_File, and Read_File shows
 * what a save or a delete left behind. The failure tests lower the file size limit for a short
 * scope and check, once it has closed, that the old settings are still there. The number tests
 * save a text first and then read it with a default and a range.
 */
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include <QFile>
#include <QLocale>

#include "platform/folders.h"
#include "platform/settings_store.h"

namespace {

// Each test writes its own application's file.
QString App(const char* name) { return QStringLiteral("Settings_Test_") + QLatin1String(name); }

// The ASSERT needs a function returning void, and when it fails it leaves only this helper; the
// calling test goes on. The file is closed when it goes out of scope, so the content is on disk
// before the caller reads it through the store.
void Write_File(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that cannot be opened gives the same empty array as an empty one, so a test that compares
// contents must first know that there are some.
QByteArray Read_File(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


TEST(Settings_Store, Values_Round_Trip_Exactly_In_The_Config_Folder)
{
    const QString app = App("Round_Trip");
    EXPECT_EQ(Settings_File(app), Config_Folder() + app + ".ini");
    // Each value holds something an INI file could lose or misread: blanks at the ends, a comma,
    // the separators, a leading @ as QSettings marks its variants, backslashes, letters outside
    // ASCII, nothing at all, quotes, a line break, a section header.
    const QString values[] = {" 12", "  spaced  ", "a, b", "x=y;z", "@not a variant", "C:\\Maps\\a.kvt",
                              "Ünïcode", "", "\"quoted\"", "two\nlines", "ends in \\", "[section]"};
    int i = 0;
    for (const QString& value : values) {
        const QString key = QStringLiteral(" %1").arg(i++); // keys with a leading blank as the program writes them
        ASSERT_TRUE(Save_Setting(app, "AFR", key, value)) << value.toStdString();
        // The default differs from all the values, so an empty value that came back as a missing
        // setting would show.
        EXPECT_EQ(Get_Setting(app, "AFR", key, "default"), value) << value.toStdString();
    }
    EXPECT_TRUE(QFile::exists(Settings_File(app)));
    // Keys are exact: " 1" and "1" are different settings.
    EXPECT_EQ(Get_Setting(app, "AFR", "1", "none"), "none");
    // " 1" was saved above under AFR; the same key in another section is still missing.
    EXPECT_EQ(Get_Setting(app, "Other", " 1", "none"), "none");
}

TEST(Settings_Store, Missing_Settings_Give_The_Default_And_Delete_Removes)
{
    const QString app = App("Delete");
    QFile::remove(Settings_File(app)); // left by an earlier run in this process
    // QString compares null and empty as equal, so this holds for either.
    EXPECT_EQ(Get_Setting(app, "Recent", "L0"), QString());
    EXPECT_EQ(Get_Setting(app, "Recent", "L0", "none"), "none");
    Delete_Setting(app, "Recent", "L0"); // deleting nothing creates no file
    EXPECT_FALSE(QFile::exists(Settings_File(app)));

    ASSERT_TRUE(Save_Setting(app, "Recent", "L0", "/home/a.kvt"));
    ASSERT_TRUE(Save_Setting(app, "Recent", "L1", "/home/b.kvt"));
    Delete_Setting(app, "Recent", "L0");
    EXPECT_EQ(Get_Setting(app, "Recent", "L0", "none"), "none");
    EXPECT_EQ(Get_Setting(app, "Recent", "L1"), "/home/b.kvt");
    // The raw bytes are searched because the getter alone could not tell a removed line from one
    // that is merely skipped.
    EXPECT_FALSE(Read_File(Settings_File(app)).contains("a.kvt"));
}

TEST(Settings_Store, Empty_Names_Are_Refused)
{
    // Section, key and application are left empty in turn, and each alone is enough to refuse the
    // save. A lookup with an empty key falls back to the default.
    EXPECT_FALSE(Save_Setting(App("Empty"), "", "k", "v"));
    EXPECT_FALSE(Save_Setting(App("Empty"), "s", "", "v"));
    EXPECT_FALSE(Save_Setting("", "s", "k", "v"));
    EXPECT_EQ(Get_Setting(App("Empty"), "s", "", "d"), "d");
}

TEST(Settings_Store, A_Hand_Edited_File_Is_Read_And_A_Damaged_One_Survives)
{
    const QString app = App("Hand_Edited");
    // Two readable entries come first, then a line of control characters without an equals sign
    // and a header that is never closed. The damage must cost neither the entries before it nor
    // the next save.
    Write_File(Settings_File(app), "[Ports]\nCOM3=/dev/ttyUSB0\nlist=a, b\n\x01\x02 junk without equals\n[broken\n");
    EXPECT_EQ(Get_Setting(app, "Ports", "COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(Get_Setting(app, "Ports", "list"), "a, b");
    // Writing into a damaged file still works and keeps the readable settings.
    EXPECT_TRUE(Save_Setting(app, "Ports", "COM4", "/dev/ttyACM0"));
    EXPECT_EQ(Get_Setting(app, "Ports", "COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(Get_Setting(app, "Ports", "COM4"), "/dev/ttyACM0");
}

TEST(Settings_Store, A_Hand_Edited_Value_Reads_As_The_Text_After_The_Equals_Sign)
{
    const QString app = App("Literal");
    // The leading bytes are the UTF-8 byte order mark. Taken as part of the first line they would
    // hide the [Ports] header, and the COM keys would all read as missing. COM7 ends in CR LF, and
    // the CR must not become part of its value.
    Write_File(Settings_File(app), "\xEF\xBB\xBF[Ports]\n" // as some editors save it
                                   "COM1=/dev/a,b\n"
                                   "COM2=/dev/a, b\n"
                                   "COM3 = /dev/serial/by-id/usb-x;y #1 \n"
                                   "COM4=C:\\new\\tab\n"
                                   "COM5=\"/dev/quoted, \\\"kept\\\" \"\n"
                                   "COM6=\"/dev/a\", \"b\"\n"
                                   "COM7=@Variant(junk)\r\n"
                                   "; COM8=a comment\n"
                                   "[AFR] ; a comment after the header\n"
                                   "%201=14.7\n");
    // COM8 expects the default itself, because a line that begins with a semicolon is no setting.
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"COM1", "/dev/a,b"},                   // a comma is part of the path
        {"COM2", "/dev/a, b"},                  // and so is the blank after it
        {"COM3", "/dev/serial/by-id/usb-x;y #1"}, // no comment inside a value; the blanks around go
        {"COM4", "C:\\new\\tab"},            // backslashes are characters
        {"COM5", "/dev/quoted, \"kept\" "},   // one quoted text: its escapes and blanks
        {"COM6", "\"/dev/a\", \"b\""},          // not one quoted text: as it stands
        {"COM7", "@Variant(junk)"},
        {"COM8", "missing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get_Setting(app, "Ports", c.key, "missing"), QString::fromUtf8(c.expected)) << c.key;
    // A key as QSettings escaped it reads under its real name.
    EXPECT_EQ(Get_Setting(app, "AFR", " 1"), "14.7");
}

TEST(Settings_Store, A_Save_Changes_Its_Own_Line_And_Leaves_Every_Other_As_It_Was)
{
    const QString app = App("Own_Line");
    // Mixed on purpose: a comment, blanks around one equals sign, an empty line between sections
    // and a value with a bare comma. A store that parsed the file and wrote it all out again would
    // change some of these.
    const QByteArray hand_edited = "; ports of the bench PC\n"
                                   "[Ports]\n"
                                   "COM1=/dev/a,b\n"
                                   "COM2 = /dev/ttyUSB1 ; spare\n"
                                   "\n"
                                   "[Recent]\n"
                                   "L0=/maps/a, b.kvf\n";
    Write_File(Settings_File(app), hand_edited);
    // The three saves take the three ways into a file: a new key in an existing section, a new
    // value for an existing key, and a section that is not there yet.
    ASSERT_TRUE(Save_Setting(app, "Ports", "COM3", "/dev/ttyACM0"));
    ASSERT_TRUE(Save_Setting(app, "Recent", "L0", "/maps/c.kvf"));
    ASSERT_TRUE(Save_Setting(app, "Logging", "Default_Path", " /logs/"));
    // COM3 follows the last entry of its section, before the empty line; L0 is replaced where it
    // stands; [Logging] goes to the end after an empty line. Its value begins with a blank, so it
    // is written in quotes, which the getter takes off again.
    EXPECT_EQ(Read_File(Settings_File(app)), QByteArray("; ports of the bench PC\n"
                                                        "[Ports]\n"
                                                        "COM1=/dev/a,b\n"
                                                        "COM2 = /dev/ttyUSB1 ; spare\n"
                                                        "COM3=/dev/ttyACM0\n"
                                                        "\n"
                                                        "[Recent]\n"
                                                        "L0=/maps/c.kvf\n"
                                                        "\n"
                                                        "[Logging]\n"
                                                        "Default_Path=\" /logs/\"\n"));
    EXPECT_EQ(Get_Setting(app, "Ports", "COM1"), "/dev/a,b");
    EXPECT_EQ(Get_Setting(app, "Logging", "Default_Path"), " /logs/");
}

TEST(Settings_Store, A_Failed_Write_Reports_False_And_Leaves_The_File)
{
    const QString app = App("Failed_Write");
    ASSERT_TRUE(Save_Setting(app, "AFR", " 1", "14.7"));
    const QByteArray before = Read_File(Settings_File(app));
    // Without this, a file that could not be read would equal itself in the comparison further
    // down.
    ASSERT_FALSE(before.isEmpty());
    // Declared outside the block so that the result outlives the limit and is checked when
    // printing is possible again.
    Setting_Save saved;
    {
        // Eight bytes more than the file has now: the old content would fit, the 4000 characters
        // would not.
        File_Size_Limit limit(static_cast<rlim_t>(before.size()) + 8); // nothing may print meanwhile
        saved = Save_Setting(app, "AFR", " 2", QString(4000, QLatin1Char('x')));
    }
    EXPECT_FALSE(saved);
    // The user is told which file and why, in the system's words.
    EXPECT_TRUE(saved.Error.startsWith("The settings could not be saved in " + Settings_File(app) + ": "))
        << saved.Error.toStdString();
    // Longer than the fixed words with a closing full stop, so some reason must stand between
    // them.
    EXPECT_GT(saved.Error.size(), ("The settings could not be saved in " + Settings_File(app) + ": .").size());
    EXPECT_EQ(Read_File(Settings_File(app)), before);
    // Readers see what the file holds, not the value that was refused.
    EXPECT_EQ(Get_Setting(app, "AFR", " 2", "none"), "none");
    EXPECT_EQ(Get_Setting(app, "AFR", " 1"), "14.7");
    // The next write works and carries nothing of the refused one.
    EXPECT_TRUE(Save_Setting(app, "AFR", " 3", "13"));
    EXPECT_EQ(Get_Setting(app, "AFR", " 2", "none"), "none");
    // Searched in the bytes, as a part of the refused value could be in the file without any key
    // leading to it.
    EXPECT_FALSE(Read_File(Settings_File(app)).contains("xxxx"));
}

TEST(Settings_Store, A_Failed_Change_Keeps_The_Old_Value)
{
    const QString app = App("Failed_Change");
    ASSERT_TRUE(Save_Setting(app, "AFR", " 1", "14.7"));
    Setting_Save saved;
    {
        // Sixteen bytes cannot hold the 4000 characters of the new value, so the change fails part
        // of the way through.
        File_Size_Limit limit(16);
        saved = Save_Setting(app, "AFR", " 1", QString(4000, QLatin1Char('y')));
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Error.isEmpty());
    EXPECT_EQ(Get_Setting(app, "AFR", " 1"), "14.7");

    // Several settings in one write: none of them when it fails, all when it works.
    const std::vector<Setting_Entry> batch = {{"AFR", " 1", "15"}, {"AFR", " 2", QString(4000, QLatin1Char('y'))}};
    {
        // The first entry is short and only the second is far too long. A store that wrote them
        // one after the other could leave 15 behind for " 1".
        File_Size_Limit limit(16);
        EXPECT_FALSE(Save_Settings(app, batch));
    }
    EXPECT_EQ(Get_Setting(app, "AFR", " 1"), "14.7");
    EXPECT_EQ(Get_Setting(app, "AFR", " 2", "missing"), "missing");
    EXPECT_TRUE(Save_Settings(app, batch));
    EXPECT_EQ(Get_Setting(app, "AFR", " 1"), "15");
    EXPECT_EQ(Get_Setting(app, "AFR", " 2").size(), 4000);
}

TEST(Settings_Store, Whole_Numbers_Are_Validated)
{
    const QString app = App("Int");
    // Read with default 7 and range 0 to 100. Numbers outside are clamped, even one too large for
    // an int: -3 gives 0 and twenty nines give 100. Halves go to the even neighbour, 12.5 to 12
    // and 13.5 to 14. Text that is not wholly a finite number gives 7.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},       {" 12", 12},     {"-3", 0},  {"500", 100}, {"99999999999999999999", 100},
        {"12.5", 12},     {"13.5", 14},    {"abc", 7}, {"", 7},      {"12abc", 7},
        {"nan", 7},       {"inf", 7},      {"1e2", 100},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Save_Setting(app, "Limits", "v", c.text));
        EXPECT_EQ(Get_Setting_Int(app, "Limits", "v", 7, 0, 100), c.expected) << c.text;
    }
    EXPECT_EQ(Get_Setting_Int(app, "Limits", "missing", 7, 0, 100), 7);
    // A reversed range still clamps.
    ASSERT_TRUE(Save_Setting(app, "Limits", "v", "500"));
    // The bounds arrive as 100 and 0, and 500 still ends at the larger one.
    EXPECT_EQ(Get_Setting_Int(app, "Limits", "v", 7, 100, 0), 100);
}

TEST(Settings_Store, Reals_Accept_Both_Decimal_Separators)
{
    const QString app = App("Real");
    // The default of -1 lies outside the range of 8 to 20, so a refused text cannot be taken for a
    // clamped number. The save is checked with EXPECT because ASSERT cannot be used in a lambda
    // that returns a value.
    const auto read = [&app](const char* text) {
        EXPECT_TRUE(Save_Setting(app, "AFR", " 5", text));
        return Get_Setting_Real(app, "AFR", " 5", -1.0, 8.0, 20.0);
    };
    EXPECT_DOUBLE_EQ(read("14.7"), 14.7);
    EXPECT_DOUBLE_EQ(read(" 14.7"), 14.7);
    EXPECT_DOUBLE_EQ(read("3"), 8.0);
    EXPECT_DOUBLE_EQ(read("1e9"), 20.0);
    EXPECT_DOUBLE_EQ(read("x14"), -1.0);
    EXPECT_DOUBLE_EQ(read("nan"), -1.0);
    EXPECT_DOUBLE_EQ(read("-inf"), -1.0);
    EXPECT_DOUBLE_EQ(read("14,7"), -1.0); // not a number where the separator is "."

    // The default locale belongs to the whole process. Both texts are read under the German one,
    // then English is set, or later tests would read their numbers the German way.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double german_comma = read("14,7");
    const double german_point = read("14.7");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(german_comma, 14.7);
    EXPECT_DOUBLE_EQ(german_point, 14.7);
}

} // namespace

// The second save has nothing to change in the file and must still report success, since callers
// take false for a failed write.
TEST(Settings_Store, Saving_An_Unchanged_Value_Succeeds)
{
    ASSERT_TRUE(Save_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Recent"), QStringLiteral("L0"), QStringLiteral("/a/b.kvf")));
    EXPECT_TRUE(Save_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Recent"), QStringLiteral("L0"), QStringLiteral("/a/b.kvf")));
    EXPECT_EQ(Get_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Recent"), QStringLiteral("L0")), QStringLiteral("/a/b.kvf"));
}
