// Auto-follow load's bursts on plain cursor and column values: one burst in
// flight at a time, judged again when a frame shows it or patience runs out.
#include <gtest/gtest.h>

#include "map_screens/load_follow.h"

TEST(Load_Follow_Test, OneBurstInFlightUntilAFrameShowsItOrPatienceRunsOut)
{
    Load_Follow follow;
    // Cursor on cell 40 (column 8), load column 12: four to the right, in its half.
    Load_Follow::Moves moves = follow.Next(40, 12);
    EXPECT_EQ(moves.Letter, 'R');
    EXPECT_EQ(moves.Count, 4);

    // A lagging ECU still shows cell 40: nothing more goes out meanwhile.
    for (int frame = 1; frame < Load_Follow::Patience_Frames; ++frame)
        EXPECT_EQ(follow.Next(40, 12).Count, 0) << frame;
    // The burst never showed (lost on the line): the frame is taken as it stands.
    moves = follow.Next(40, 12);
    EXPECT_EQ(moves.Letter, 'R');
    EXPECT_EQ(moves.Count, 4);

    // It arrived; the engine has moved on to column 2 meanwhile.
    moves = follow.Next(44, 2);
    EXPECT_EQ(moves.Letter, 'L');
    EXPECT_EQ(moves.Count, 10);
    EXPECT_EQ(follow.Next(34, 2).Count, 0); // there: nothing to send
    EXPECT_EQ(follow.Next(34, 2).Count, 0);

    // Forgotten on a reset: the next frame is judged at once.
    EXPECT_EQ(follow.Next(3, 9).Count, 6);
    follow.Reset();
    EXPECT_EQ(follow.Next(3, 9).Count, 6);
    // Values beyond the page are held at the last cell and column.
    follow.Reset();
    moves = follow.Next(200, 200);
    EXPECT_EQ(moves.Count, 0);
}
