#pragma once

// Many readers or one writer over the system's read-write lock. Not
// recursive: a writer must not ask for either lock again.

#include <cerrno>
#include <pthread.h>

#include "core/os/mutex.h"

class ReadWriteLock {
    mutable pthread_rwlock_t rwlock = PTHREAD_RWLOCK_INITIALIZER;

public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void begin_read() const {
        int err;
        // The system may refuse another reader for the moment; ask again.
        while ((err = pthread_rwlock_rdlock(&rwlock)) == EAGAIN) {
        }
        if (err != 0) _mutex_system_failure("read lock", err);
    }
    void end_read() const { pthread_rwlock_unlock(&rwlock); }

    void begin_write() const {
        int err = pthread_rwlock_wrlock(&rwlock);
        if (err != 0) _mutex_system_failure("write lock", err);
    }
    void end_write() const { pthread_rwlock_unlock(&rwlock); }
};

class ReadLockGuard {
    const ReadWriteLock& lock;

public:
    explicit ReadLockGuard(const ReadWriteLock& p_lock) : lock(p_lock) { lock.begin_read(); }
    ~ReadLockGuard() { lock.end_read(); }
    ReadLockGuard(const ReadLockGuard&) = delete;
    ReadLockGuard& operator=(const ReadLockGuard&) = delete;
};

class WriteLockGuard {
    const ReadWriteLock& lock;

public:
    explicit WriteLockGuard(const ReadWriteLock& p_lock) : lock(p_lock) { lock.begin_write(); }
    ~WriteLockGuard() { lock.end_write(); }
    WriteLockGuard(const WriteLockGuard&) = delete;
    WriteLockGuard& operator=(const WriteLockGuard&) = delete;
};
