#pragma once

// The script thread object ("Thread"): runs one method of one object on a
// new engine thread and hands its result back when the script waits.

#include <atomic>

#include "core/os/thread.h"
#include "core/reference.h"
#include "core/type_info.h"

class _Thread : public Reference {
    ORVCLASS(_Thread, Reference);

protected:
    Variant ret;
    Variant userdata;
    std::atomic<bool> active{false};
    ObjectID target_instance_id = 0;
    StringName target_method;
    Thread thread;

    static void _bind_methods();
    static void _start_func(void* ud);

public:
    enum Priority {
        PRIORITY_LOW,
        PRIORITY_NORMAL,
        PRIORITY_HIGH,
        PRIORITY_MAX,
    };

    Error start(Object* p_instance, const StringName& p_method, const Variant& p_userdata = Variant(),
                Priority p_priority = PRIORITY_NORMAL);
    String get_id() const;
    // Started and not yet waited for, also after the body ended.
    bool is_active() const;
    // The target call is still running.
    bool is_alive() const;
    Variant wait_to_finish();

    _Thread() = default;
    ~_Thread() override;
};

VARIANT_ENUM_CAST(_Thread::Priority)
