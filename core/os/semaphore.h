#pragma once

// A counting semaphore: post adds one and wakes one waiter, wait takes one
// and blocks while none is left. A new semaphore holds nothing.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class Semaphore {
    mutable std::mutex mutex;
    mutable std::condition_variable condition;
    mutable uint64_t count = 0;

public:
    Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void post() const {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        condition.notify_one();
    }

    void wait() const {
        std::unique_lock<std::mutex> lock(mutex);
        while (count == 0) condition.wait(lock); // spurious wake-ups loop back
        --count;
    }

    // Takes one without blocking; false when none was there.
    bool try_wait() const {
        std::lock_guard<std::mutex> lock(mutex);
        if (count == 0) return false;
        --count;
        return true;
    }
};
