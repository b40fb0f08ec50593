#include "game/engine/event_queue.h"

#include <gtest/gtest.h>

namespace {

TEST(EventQueue, FullQueueOverwritesNewestWaitingEvent) {
    engine::EventQueue q;
    for (int i = 0; i < 33; ++i) q.Post("mousedown", "", false, false, i, 0);
    EXPECT_EQ(q.Len(), 32);
    EXPECT_EQ(q.Posted, 33u);
    EXPECT_EQ(q.Dropped, 1u);
    EXPECT_EQ(q.At(30).X, 30);
    EXPECT_EQ(q.At(31).X, 32);  // the 32nd event (x = 31) was overwritten

    engine::QueuedEvent e;
    ASSERT_TRUE(q.Take(e));
    EXPECT_EQ(e.X, 0);
    EXPECT_EQ(q.Len(), 31);
    EXPECT_EQ(q.Taken, 1u);
    EXPECT_EQ(q.At(0).X, 1);

    q.Flush();
    EXPECT_EQ(q.Len(), 0);
    EXPECT_EQ(q.Dropped, 32u);
    EXPECT_FALSE(q.Take(e));
}

TEST(EventQueue, CoalescingKeepsOnlyTheLatestKeyAndOrder) {
    engine::EventQueue q;
    q.Post("keydown", "a", false, true, 0, 0);
    q.Post("mousedown", "", false, true, 5, 6);
    q.Post("keydown", "A", true, true, 0, 0);
    q.Post("keydown", "a", true, true, 0, 0);
    q.Post("keydown", "a", false, true, 0, 0);
    ASSERT_EQ(q.Len(), 3);
    EXPECT_EQ(q.Dropped, 2u);
    EXPECT_EQ(q.At(0).Kind, "mousedown");
    EXPECT_EQ(q.At(1).Key, "A");  // case matters
    EXPECT_EQ(q.At(2).Key, "a");
    EXPECT_FALSE(q.At(2).Special);
    EXPECT_TRUE(q.Has("keydown"));
    EXPECT_FALSE(q.Has("KeyDown"));

    // Coalescing a mouse event removes nothing.
    q.Post("mousedown", "", false, true, 1, 1);
    EXPECT_EQ(q.Len(), 4);
}

} // namespace
