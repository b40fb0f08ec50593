#pragma once

// One system thread with a 64-bit engine id. Ids are hashes of the system's
// thread identifiers: only their equality matters. Destroying or restarting
// a started Thread detaches the running thread; nothing here joins
// implicitly.

#include <cstdint>
#include <future>
#include <thread>

#include "core/error_list.h"

class String;

class Thread {
public:
    typedef uint64_t ID;
    typedef void (*Callback)(void* p_userdata);

    enum Priority {
        PRIORITY_LOW,
        PRIORITY_NORMAL,
        PRIORITY_HIGH,
    };

    struct Settings {
        Priority priority = PRIORITY_NORMAL;
    };

    typedef Error (*SetNameFunc)(const String& p_name);
    typedef void (*SetPriorityFunc)(Priority p_priority);
    typedef void (*InitFunc)();
    typedef void (*TermFunc)();

private:
    static SetNameFunc set_name_func;
    static SetPriorityFunc set_priority_func;
    static InitFunc init_func;
    static TermFunc term_func;
    static const ID UNASSIGNED_ID;

    ID id = UNASSIGNED_ID;
    std::thread native_thread;

    // p_started is ready once start has stored the new thread's id and
    // handle, so the thread's function sees its Thread as started.
    static void callback(Thread* p_self, Settings p_settings, Callback p_callback, void* p_userdata,
                         std::future<void> p_started);

public:
    static ID main_thread_id;

    static ID _thread_id_hash(const std::thread::id& p_id);
    static void _set_platform_funcs(SetNameFunc p_set_name_func, SetPriorityFunc p_set_priority_func,
                                    InitFunc p_init_func = nullptr, TermFunc p_term_func = nullptr);

    // Names the calling thread through the platform hook; ERR_UNAVAILABLE without one.
    static Error set_name(const String& p_name);
    static ID get_caller_id();

    ID get_id() const { return id; }
    bool is_started() const { return id != UNASSIGNED_ID; }

    void start(Callback p_callback, void* p_user, const Settings& p_settings);
    void start(Callback p_callback, void* p_user);
    // Joins the thread and returns to not started; refused from the thread itself.
    void wait_to_finish();

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
};
