// The recent-files list in the settings store.
#include <gtest/gtest.h>

#include "core/recent_files.h"
#include "support/dialog_test_support.h"

using namespace Dialog_Test_Support;

namespace {

QStringList Paths(int count, const QString& stem = QStringLiteral("/maps/f"))
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << stem + QString::number(i);
    return paths;
}

class Recent_Files_Test : public ::testing::Test {
protected:
    void SetUp() override { Clear_Recent(); }
    void TearDown() override { Clear_Recent(); }
};

} // namespace

TEST_F(Recent_Files_Test, ReadingStopsAtTheFirstGapAndListsAPathOnce)
{
    Store_Recent({"/a", "/b", "/c", "/b", "/d", "", "/g"});
    EXPECT_EQ(Recent_Files::Read(), (QStringList{"/a", "/b", "/c", "/d"}));
}

TEST_F(Recent_Files_Test, AddingMovesAnEqualEntryToTheHeadAndKeepsOtherCases)
{
    QStringList list{"/a", "/b", "/c", "/d", "/e"};
    Recent_Files::Add(list, QStringLiteral("/d"));
    EXPECT_EQ(list, (QStringList{"/d", "/a", "/b", "/c", "/e"}));
    Recent_Files::Add(list, QStringLiteral("/A"));
    EXPECT_EQ(list.size(), 6);
    Recent_Files::Add(list, QString());
    EXPECT_EQ(list.size(), 6);
}

TEST_F(Recent_Files_Test, WritingKeepsTheLimitAndRemovesStaleKeys)
{
    // A save dialog's 35 entries: 30 stored, nothing above.
    ASSERT_TRUE(Recent_Files::Write(Paths(35), 30));
    EXPECT_EQ(Recent_Files::Read(), Paths(30));
    EXPECT_TRUE(Stored(30).isEmpty());

    // A load dialog with 12 entries on an empty store writes ten.
    Clear_Recent();
    Store_Recent({"", "", "", "", "", "", "", "", "", "", "", "", "/stale"}); // L12 left from long ago
    ASSERT_TRUE(Recent_Files::Write(Paths(12), 10));
    EXPECT_EQ(Recent_Files::Read(), Paths(10));
    EXPECT_TRUE(Stored(12).isEmpty());
}

TEST_F(Recent_Files_Test, AShortListDialogNeitherDropsNorDoublesWhatTheStoreHolds)
{
    // What a save dialog left: 30 entries. A load dialog then puts entry 12 at the head.
    Store_Recent(Paths(30));
    QStringList list = Recent_Files::Read();
    Recent_Files::Add(list, QStringLiteral("/maps/f12"));
    ASSERT_TRUE(Recent_Files::Write(list, 10));
    QStringList expected = Paths(30);
    expected.move(12, 0);
    EXPECT_EQ(Recent_Files::Read(), expected);
    EXPECT_EQ(Stored_Recent().size(), 30);

    // A new path on the full store: the oldest goes, nothing else.
    list = Recent_Files::Read();
    Recent_Files::Add(list, QStringLiteral("/maps/new"));
    ASSERT_TRUE(Recent_Files::Write(list, 10));
    const QStringList after = Recent_Files::Read();
    EXPECT_EQ(after.size(), 30);
    EXPECT_EQ(after.front(), QStringLiteral("/maps/new"));
    EXPECT_EQ(after.back(), expected[28]);
}
