#pragma once

// A read-write lock for tables that many threads read at once and rarely
// change. Each reader counts itself in one of several counters, each on a
// cache line of its own, chosen once per thread, so readers on different
// cores do not fight over one shared counter as they do with the system's
// read-write lock. A writer raises its flag, then waits until every
// counter is empty; readers that arrive while the flag is up step back and
// wait, so writers are not starved. Not recursive, like the system lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class ShardedReadWriteLock {
    // Enough that the usual number of threads rarely share a counter.
    static constexpr uint32_t READER_SLOTS = 64;

    struct alignas(64) ReaderSlot {
        std::atomic<uint32_t> readers{0};
    };

    ReaderSlot slots[READER_SLOTS];
    std::atomic<bool> writing{false};
    std::mutex writers; // one writer at a time

    static uint32_t _thread_slot() {
        static std::atomic<uint32_t> next_slot{0};
        thread_local const uint32_t slot = next_slot.fetch_add(1, std::memory_order_relaxed) % READER_SLOTS;
        return slot;
    }

public:
    ShardedReadWriteLock() = default;
    ShardedReadWriteLock(const ShardedReadWriteLock&) = delete;
    ShardedReadWriteLock& operator=(const ShardedReadWriteLock&) = delete;

    void begin_read() const {
        std::atomic<uint32_t>& mine = const_cast<ReaderSlot&>(slots[_thread_slot()]).readers;
        for (;;) {
            // Counted first, then the flag checked (both sequentially
            // consistent): a writer that raised its flag before sees this count.
            mine.fetch_add(1, std::memory_order_seq_cst);
            if (!writing.load(std::memory_order_seq_cst)) return;
            mine.fetch_sub(1, std::memory_order_seq_cst);
            while (writing.load(std::memory_order_acquire)) std::this_thread::yield();
        }
    }
    void end_read() const {
        const_cast<ReaderSlot&>(slots[_thread_slot()]).readers.fetch_sub(1, std::memory_order_release);
    }

    void begin_write() const {
        ShardedReadWriteLock* self = const_cast<ShardedReadWriteLock*>(this);
        self->writers.lock();
        self->writing.store(true, std::memory_order_seq_cst);
        for (const ReaderSlot& slot : slots) {
            while (slot.readers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
        }
    }
    void end_write() const {
        ShardedReadWriteLock* self = const_cast<ShardedReadWriteLock*>(this);
        self->writing.store(false, std::memory_order_release);
        self->writers.unlock();
    }
};

class ShardedReadLockGuard {
    const ShardedReadWriteLock& lock;

public:
    explicit ShardedReadLockGuard(const ShardedReadWriteLock& p_lock) : lock(p_lock) { lock.begin_read(); }
    ~ShardedReadLockGuard() { lock.end_read(); }
    ShardedReadLockGuard(const ShardedReadLockGuard&) = delete;
    ShardedReadLockGuard& operator=(const ShardedReadLockGuard&) = delete;
};

class ShardedWriteLockGuard {
    const ShardedReadWriteLock& lock;

public:
    explicit ShardedWriteLockGuard(const ShardedReadWriteLock& p_lock) : lock(p_lock) { lock.begin_write(); }
    ~ShardedWriteLockGuard() { lock.end_write(); }
    ShardedWriteLockGuard(const ShardedWriteLockGuard&) = delete;
    ShardedWriteLockGuard& operator=(const ShardedWriteLockGuard&) = delete;
};
