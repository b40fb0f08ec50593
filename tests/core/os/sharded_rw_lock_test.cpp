#include "core/os/sharded_rw_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Writers keep two numbers equal under the write lock, changing one at a
// time; a reader that ever sees them differ was let in beside a writer.
TEST(ShardedReadWriteLock, ReadersNeverSeeAWriteHalfDone) {
    ShardedReadWriteLock lock;
    volatile uint64_t first = 0, second = 0;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> torn{0}, reads{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < 6; r++) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                ShardedReadLockGuard guard(lock);
                if (first != second) torn.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }
    for (int w = 0; w < 2; w++) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; i++) {
                ShardedWriteLockGuard guard(lock);
                first = first + 1;
                std::this_thread::yield();
                second = second + 1;
            }
        });
    }
    threads[6].join();
    threads[7].join();
    stop.store(true);
    for (int r = 0; r < 6; r++) threads[r].join();
    EXPECT_EQ(torn.load(), 0u);
    EXPECT_EQ(first, 4000u);
    EXPECT_EQ(second, 4000u);
    EXPECT_GT(reads.load(), 0u);
}

// Readers on their own share the lock: a reader inside lets another in.
TEST(ShardedReadWriteLock, ReadersShareTheLock) {
    ShardedReadWriteLock lock;
    ShardedReadLockGuard outer(lock);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ShardedReadLockGuard inner(lock);
        entered.store(true);
    });
    other.join();
    EXPECT_TRUE(entered.load());
}

} // namespace
