// The byte queue past its compaction: a long stream taken in small bites
// comes out whole and in order, and every byte is counted once.
#include <gtest/gtest.h>

#include "platform/byte_queue.h"

TEST(Byte_Queue, ALongStreamTakenInBitesComesOutInOrderAndCounted)
{
    Byte_Queue queue;
    std::string fed;
    std::string got;
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        for (int i = 0; i < 500; ++i)
            bytes.push_back(static_cast<char>((round * 500 + i) % 251));
        queue.Append(bytes);
        fed += bytes;
        got += queue.Take(333);
        if (round % 7 == 0)
            got += queue.Peek(5), queue.Drop(5); // thrown away after a look
    }
    got += queue.Take(static_cast<int>(queue.Size()));
    EXPECT_EQ(got, fed);
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Taken(), fed.size());
    EXPECT_EQ(queue.Clear(), 0u);
}
