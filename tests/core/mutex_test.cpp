#include "core/os/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Taken before main and before any test: the global lock must work from a
// static initialiser.
struct TakesGlobalLockEarly {
    bool done = false;
    TakesGlobalLockEarly() {
        _global_lock();
        _global_unlock();
        done = true;
    }
};
TakesGlobalLockEarly early_user;

template <class M>
Error try_lock_from_other_thread(const M& p_mutex) {
    Error result = FAILED;
    std::thread t([&] {
        result = p_mutex.try_lock();
        if (result == OK) p_mutex.unlock();
    });
    t.join();
    return result;
}

TEST(Mutex, TryLockRulesOfBothKinds) {
    Mutex rec;
    BinaryMutex plain;

    EXPECT_EQ(rec.try_lock(), OK);
    EXPECT_EQ(rec.try_lock(), OK); // a second level that needs its own unlock
    rec.unlock();
    EXPECT_EQ(try_lock_from_other_thread(rec), ERR_BUSY);
    rec.unlock();
    EXPECT_EQ(try_lock_from_other_thread(rec), OK);

    EXPECT_EQ(plain.try_lock(), OK);
    EXPECT_EQ(plain.try_lock(), ERR_BUSY); // the holder itself is refused
    EXPECT_EQ(try_lock_from_other_thread(plain), ERR_BUSY);
    plain.unlock();
    EXPECT_EQ(try_lock_from_other_thread(plain), OK);
}

TEST(Mutex, GuardReleasesOnScopeExit) {
    BinaryMutex m;
    {
        MutexGuard guard(m);
        EXPECT_EQ(try_lock_from_other_thread(m), ERR_BUSY);
    }
    EXPECT_EQ(try_lock_from_other_thread(m), OK);
}

TEST(Mutex, GlobalLockIsRecursiveAndUsableEarly) {
    EXPECT_TRUE(early_user.done);
    _global_lock();
    _global_lock();
    _global_unlock(); // still held once

    std::atomic<bool> taken{false};
    std::thread t([&] {
        _global_lock();
        taken = true;
        _global_unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load());
    _global_unlock();
    t.join();
    EXPECT_TRUE(taken.load());
}

} // namespace
