#pragma once

// The queue through which the rendering side tells scene objects about
// events it detects (objects entering or leaving gameplay) without calling
// into the scene layer. A producer locks, pushes the messages of one update
// and unlocks; the main loop flushes the queue once per iteration on the
// main thread. Objects are named by instance id, never held by pointer.

#include <atomic>

#include "core/local_vector.h"
#include "core/object_id.h"
#include "core/os/mutex.h"

class VisualServerCallbacks {
public:
    enum CallbackType {
        CALLBACK_NOTIFICATION_ENTER_GAMEPLAY,
        CALLBACK_NOTIFICATION_EXIT_GAMEPLAY,
        CALLBACK_SIGNAL_ENTER_GAMEPLAY,
        CALLBACK_SIGNAL_EXIT_GAMEPLAY,
    };

    struct Message {
        int32_t type = 0;
        ObjectID object_id = 0;
    };

private:
    LocalVector<Message, int32_t> queue;
    // The queue's length as flush may read it without the lock.
    std::atomic<int32_t> queued{0};
    Mutex mutex;

public:
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    // Appends one message; the producer holds the lock.
    void push_message(const Message& p_message);
    // Delivers every queued message to its object, if that still exists,
    // through its notification_callback, then empties the queue. Messages
    // pushed by a delivered callback are delivered by the same flush.
    void flush();

    int32_t size() const { return queued.load(); }
    int32_t capacity() const { return int32_t(queue.get_capacity()); }
};
