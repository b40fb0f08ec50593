#pragma once

// The read-write lock of the object and class databases: many readers or
// one writer, not re-entrant. A thin wrapper so that both tables can move
// to the OS layer's read-write lock without touching their callers.

#include <shared_mutex>

class ObjectRWLock {
    mutable std::shared_mutex mutex;

public:
    void read_lock() const { mutex.lock_shared(); }
    void read_unlock() const { mutex.unlock_shared(); }
    void write_lock() const { mutex.lock(); }
    void write_unlock() const { mutex.unlock(); }
};

class ObjectReadGuard {
    const ObjectRWLock& lock;

public:
    explicit ObjectReadGuard(const ObjectRWLock& p_lock) : lock(p_lock) { lock.read_lock(); }
    ~ObjectReadGuard() { lock.read_unlock(); }
    ObjectReadGuard(const ObjectReadGuard&) = delete;
    ObjectReadGuard& operator=(const ObjectReadGuard&) = delete;
};

class ObjectWriteGuard {
    const ObjectRWLock& lock;

public:
    explicit ObjectWriteGuard(const ObjectRWLock& p_lock) : lock(p_lock) { lock.write_lock(); }
    ~ObjectWriteGuard() { lock.write_unlock(); }
    ObjectWriteGuard(const ObjectWriteGuard&) = delete;
    ObjectWriteGuard& operator=(const ObjectWriteGuard&) = delete;
};
