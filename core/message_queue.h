#pragma once

// MessageQueue: the engine-wide buffer of deferred work. Any thread may queue
// a method call, a property set or a notification for an object; the main
// loop runs them all at fixed points of each frame with `flush`. A message
// names its object by instance id, so one whose object was freed in the
// meantime is dropped without a word.
//
// Messages lie back to back in one byte buffer allocated once: a header
// (instance id, target name, kind word, count or code), then for calls and
// sets their Variant arguments, all built in place. Nothing allocates per
// message and the buffer never grows; a message that does not fit is
// refused with a report and a census of what is queued.

#include <atomic>
#include <cstdint>

#include "core/error_list.h"
#include "core/object_id.h"
#include "core/os/mutex.h"
#include "core/string_name.h"
#include "core/variant.h"

class Object;

class MessageQueue {
public:
    // The size setting's default, in KiB.
    static constexpr int64_t DEFAULT_SIZE_KB = 4096;
    // A larger setting is lowered to this (1 GiB): the buffer is sized in 32 bits.
    static constexpr int64_t MAX_SIZE_KB = 1024 * 1024;
    // The header keeps the argument count and the notification code in 16
    // signed bits.
    static constexpr int MAX_ARGUMENTS = 32767;
    static constexpr int MAX_NOTIFICATION = 32767;

private:
    enum : uint16_t {
        TYPE_CALL = 0,
        TYPE_NOTIFICATION = 1,
        TYPE_SET = 2,
        FLAG_SHOW_ERROR = 1 << 14,
        FLAG_MASK = FLAG_SHOW_ERROR - 1,
    };

    struct Message {
        ObjectID instance_id;
        StringName target;
        uint16_t type;
        int16_t args; // the argument count, or the notification code
    };
    static_assert(sizeof(Message) % 8 == 0 && sizeof(Variant) % 8 == 0,
                  "records must keep the values in them aligned");

    static inline MessageQueue* singleton = nullptr;

    Mutex mutex;
    uint8_t* buffer = nullptr;
    // Read outside the lock by the statistics and at the start of a flush.
    std::atomic<uint32_t> buffer_end{0};
    std::atomic<uint32_t> buffer_max_used{0};
    uint32_t buffer_size = 0;
    std::atomic<bool> flushing{false};

    // The size of the record at p_message, header and arguments.
    static uint32_t _record_size(const Message* p_message);
    // True when a record of p_size bytes fits behind the used part.
    bool _fits(uint64_t p_size) const { return uint64_t(buffer_end.load()) + p_size < uint64_t(buffer_size); }
    Message* _append_header(ObjectID p_id, const StringName& p_target, uint16_t p_type, int16_t p_args);
    void _append_argument(const Variant& p_value);
    // Destroys the record's values in place.
    static void _destroy_record(Message* p_message);
    static String _class_of(ObjectID p_id);

    void _call_function(Object* p_target, const StringName& p_func, const Variant* p_args, int p_argcount,
                        bool p_show_error);

public:
    static MessageQueue* get_singleton() { return singleton; }

    // The buffer holds as many KiB as the project setting
    // "memory/limits/message_queue/max_size_kb" says (4096 by default).
    MessageQueue();
    // A buffer of p_size_kb KiB; 0 gives a queue that refuses every message.
    explicit MessageQueue(int64_t p_size_kb);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    Error push_call(ObjectID p_id, const StringName& p_method, const Variant** p_args, int p_argcount,
                    bool p_show_error = false);
    // The arguments end at the first Nil one, which is not passed.
    Error push_call(ObjectID p_id, const StringName& p_method, const Variant& p_arg1 = Variant(),
                    const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                    const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                    const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                    const Variant& p_arg8 = Variant());
    Error push_call(Object* p_object, const StringName& p_method, const Variant& p_arg1 = Variant(),
                    const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                    const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                    const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                    const Variant& p_arg8 = Variant());
    // An argument array goes by instance id; without this, the pointer would
    // quietly become one bool argument of the form above.
    Error push_call(Object* p_object, const StringName& p_method, const Variant** p_args, int p_argcount,
                    bool p_show_error = false) = delete;
    Error push_set(ObjectID p_id, const StringName& p_prop, const Variant& p_value);
    Error push_set(Object* p_object, const StringName& p_prop, const Variant& p_value);
    Error push_notification(ObjectID p_id, int p_notification);
    Error push_notification(Object* p_object, int p_notification);

    // Runs every queued message in order, also those queued meanwhile, and
    // empties the queue. Must not be called from a message being run.
    void flush();
    // Prints a census of the queued messages; the caller holds the lock or
    // knows no other thread pushes.
    void statistics();

    uint32_t get_max_buffer_usage() const { return buffer_max_used.load(std::memory_order_relaxed); }
    bool is_flushing() const { return flushing.load(); }
};
