/*
 * Tests the time stamps and the debug log against a Manual_Clock, so that each expected time is
 * exact and no test has to sleep. The clock must exist before the first stamp or log entry is
 * made. The log tests then read the written file back line by line: five header lines come first,
 * and the entries follow from index 5. Entry number and last second carry over from one Debug_Log
 * call to the next, which is why the fixture resets that state around each test.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

#include "core/debug_log.h"
#include "core/time_stamps.h"
#include "support/debug_log_lines.h"
#include "support/manual_clock.h"

namespace {

QDateTime Utc(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 14), QTime(h, m, s, ms), Qt::UTC);
}

} // namespace

TEST(Time_Elapsed, SplitsTheTimeOfDayDifferenceIntoFields)
{
    Manual_Clock clock(Utc(10, 0, 0, 0));
    const SYSTEMTIME stamp = Get_Time();
    clock.Advance_Ms(1250);
    SYSTEMTIME e = Time_Elapsed(stamp);
    EXPECT_EQ(e.Hour, 0);
    EXPECT_EQ(e.Minute, 0);
    EXPECT_EQ(e.Second, 1);
    EXPECT_EQ(e.Milliseconds, 250);
    EXPECT_EQ(e.Year, 0);

    // The stamp is not taken anew, so this adds to the 1250 ms above: 2 h 3 min 1.250 s in all.
    clock.Advance_Ms(2 * 3600000 + 3 * 60000);
    e = Time_Elapsed(stamp);
    EXPECT_EQ(e.Hour, 2);
    EXPECT_EQ(e.Minute, 3);
    EXPECT_EQ(e.Second, 1);
}

TEST(Time_Elapsed, AcrossMidnightOnlyTheHoursGoNegative)
{
    Manual_Clock clock(Utc(23, 59, 59, 900));
    const SYSTEMTIME stamp = Get_Time();
    // The clock now reads 00:00:00.700. By time of day alone that is 23:59:59.200 earlier than the
    // stamp, which is written as -24 h plus 800 ms: the lower fields stay positive and the hours
    // take the whole sign.
    clock.Advance_Ms(800);
    const SYSTEMTIME e = Time_Elapsed(stamp);
    EXPECT_EQ(e.Hour, -24);
    EXPECT_EQ(e.Minute, 0);
    EXPECT_EQ(e.Second, 0);
    EXPECT_EQ(e.Milliseconds, 800);
}

TEST(Get_Time, IsUtcWithMilliseconds)
{
    Manual_Clock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 3, 7, 125), Qt::UTC));
    const SYSTEMTIME t = Get_Time();
    EXPECT_EQ(t.Year, 2026);
    EXPECT_EQ(t.Month, 12);
    EXPECT_EQ(t.Day, 13);
    // QDate counts Sunday as 7, whereas this field has it as 0.
    EXPECT_EQ(t.Day_Of_Week, 0); // a Sunday
    EXPECT_EQ(t.Hour, 14);
    EXPECT_EQ(t.Second, 7);
    EXPECT_EQ(t.Milliseconds, 125);
}

class Debug_Log_Test : public ::testing::Test {
protected:
    void SetUp() override { Reset_Debug_Log_State(); }
    void TearDown() override { Reset_Debug_Log_State(); }
};

TEST_F(Debug_Log_Test, HeaderHasFiveLinesOf73Characters)
{
    Manual_Clock clock(Utc(14, 3, 7));
    Debug_Log_Init();
    const QStringList lines = Debug_Log_Lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QString(73, QLatin1Char('-')));
    EXPECT_EQ(lines[1], QStringLiteral("This is a logfile containing debuging informtion about selected processes"));
    EXPECT_EQ(lines[1].size(), 73);
    EXPECT_EQ(lines[2], QStringLiteral("Created by core_tests VERSION 1.0 on 12/14/26"));
    EXPECT_EQ(lines[3], QString(73, QLatin1Char('-')));
    EXPECT_EQ(lines[4], QString(73, QLatin1Char(' ')));
    EXPECT_TRUE(Debug_Log_Path().endsWith(QStringLiteral("/state/Ostrevane/core_tests.log")));
}

TEST_F(Debug_Log_Test, EntriesOfOneSecondAreNumberedAndSetOffByABlankLine)
{
    Manual_Clock clock(Utc(14, 3, 6, 500));
    Debug_Log_Init();
    Debug_Log(QStringLiteral("first"));
    clock.Advance_Ms(600); // 14:03:07.100
    Debug_Log(QStringLiteral("-Synchronizing-"));
    Debug_Log(38);
    Debug_Log(QString());  // empty: an empty line, not counted
    Debug_Log(QStringLiteral("third"));
    clock.Set(Utc(14, 4, 7)); // only the seconds are compared
    Debug_Log(QStringLiteral("fourth"));
    Debug_Log(QStringLiteral("plain"), false);

    const QStringList lines = Debug_Log_Lines().mid(5);
    // A change of second puts a line holding one space before the entry and restarts the number at
    // 01. The empty entry leaves a truly empty line and the number goes on from 02 to 03. An entry
    // logged with false gets neither time nor number.
    const QStringList expected = {
        QStringLiteral(" "),
        QStringLiteral("14:03:06 - 01 - first"),
        QStringLiteral(" "),
        QStringLiteral("14:03:07 - 01 - -Synchronizing-"),
        QStringLiteral("14:03:07 - 02 - 38"),
        QString(),
        QStringLiteral("14:03:07 - 03 - third"),
        QStringLiteral("14:04:07 - 04 - fourth"),
        QStringLiteral("plain"),
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(Debug_Log_Test, FirstEntryAtSecondZeroGetsNoBlankLine)
{
    // The second compared against starts out as 0, so an entry at second 0 looks like no change.
    // In the test above, the first entry came at second 6 and did get the separator.
    Manual_Clock clock(Utc(9, 0, 0, 10));
    Debug_Log_Init();
    Debug_Log(QStringLiteral("at zero"));
    EXPECT_EQ(Debug_Log_Lines().mid(5), QStringList{QStringLiteral("09:00:00 - 01 - at zero")});
}

TEST_F(Debug_Log_Test, NeverWritesThroughASymbolicLink)
{
    Manual_Clock clock(Utc(9, 0, 1));
    const QString target = Debug_Log_Path() + QStringLiteral(".target");
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
    }
    // QFile::link does not replace an existing file, so the name has to be free first.
    QFile::remove(Debug_Log_Path());
    ASSERT_TRUE(QFile::link(target, Debug_Log_Path()));
    Debug_Log(QStringLiteral("entry")); // the link stands: the entry is lost
    Debug_Log_Init();                    // the link is replaced by a file of our own
    Debug_Log(QStringLiteral("entry"));

    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(Debug_Log_Path()).isSymLink());
    const QStringList lines = Debug_Log_Lines();
    // Five header lines and one entry. Debug_Log_Init starts a new file but does not restart the
    // numbering.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[5], QStringLiteral("09:00:01 - 02 - entry")); // the lost entry still counted
    QFile::remove(target);
}
