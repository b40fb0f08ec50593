#pragma once

// Mutual exclusion over POSIX mutexes: the general recursive Mutex, the plain
// BinaryMutex for short sections that never re-enter, a scope guard for
// either, and the one process-wide recursive global lock.

#include <pthread.h>

#include "core/error_list.h"

// Ends the process with a message: a failing system lock call means the
// program's state can no longer be trusted.
[[noreturn]] void _mutex_system_failure(const char* p_what, int p_code);

template <bool RECURSIVE>
class MutexImpl {
    mutable pthread_mutex_t mutex;

public:
    MutexImpl() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, RECURSIVE ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
        pthread_mutex_init(&mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~MutexImpl() { pthread_mutex_destroy(&mutex); }
    MutexImpl(const MutexImpl&) = delete;
    MutexImpl& operator=(const MutexImpl&) = delete;

    void lock() const {
        int err = pthread_mutex_lock(&mutex);
        if (err != 0) _mutex_system_failure("lock", err);
    }
    // Unlock errors (releasing a mutex the caller does not hold) are not detected.
    void unlock() const { pthread_mutex_unlock(&mutex); }
    // OK when taken without blocking, ERR_BUSY otherwise (for the plain mutex
    // also when the caller itself already holds it).
    Error try_lock() const { return pthread_mutex_trylock(&mutex) == 0 ? OK : ERR_BUSY; }
};

using Mutex = MutexImpl<true>;
using BinaryMutex = MutexImpl<false>;

template <class M>
class MutexGuard {
    const M& mutex;

public:
    explicit MutexGuard(const M& p_mutex) : mutex(p_mutex) { mutex.lock(); }
    ~MutexGuard() { mutex.unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;
};

template <class M>
MutexGuard(const M&) -> MutexGuard<M>;

// The global lock: usable from program start (even from static initialisers)
// to program end; recursive.
void _global_lock();
void _global_unlock();
