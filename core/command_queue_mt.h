#pragma once

// CommandQueueMT carries calls from any thread to the one consumer thread
// that owns a server. Commands are built in place in a fixed ring buffer and
// run, one by one in queue order, by the consumer; nothing is allocated per
// command. A caller that needs a result, or must know the call has finished,
// waits on one of a small fixed pool of synchronisation slots.
//
// Block layout in the ring (host byte order): a 4-byte header word
// (body size << 1 | in-use bit), 4 unused bytes, then the command object,
// its size rounded up to 8. A header with body size 0 marks a wrap. The read
// and write positions are kept as (offset << 1 | epoch), the epoch flipping
// at each wrap, so equal words mean an empty queue.

#include <atomic>
#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/error_macros.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"

class CommandQueueMT {
public:
    static constexpr int64_t DEFAULT_SIZE_KB = 256;
    // Smallest buffer accepted: every command type must fit twice over in it
    // (checked when the command type is compiled), so a producer waiting for
    // room is always served once the consumer runs.
    static constexpr int64_t MIN_SIZE_KB = 4;
    // Offsets are kept shifted left by one in 32 bits, so the buffer must
    // stay below 2 GiB.
    static constexpr int64_t MAX_SIZE_KB = int64_t(1) << 20;
    static constexpr int SYNC_SEMAPHORES = 8;

private:
    struct SyncSemaphore {
        Semaphore sem;
        // Cleared by the waiter that owns the slot without the queue's lock.
        std::atomic<bool> in_use{false};
    };

    struct CommandBase {
        virtual void call() = 0;
        virtual void post() {}
        virtual ~CommandBase() = default;
    };

    struct SyncCommand : CommandBase {
        SyncSemaphore* sync_sem = nullptr;
        void post() override { sync_sem->sem.post(); }
    };

    template <class T, class M, class... A> struct Command : CommandBase {
        T* instance;
        M method;
        std::tuple<A...> args;
        template <class... P>
        Command(T* p_instance, M p_method, P&&... p_args)
            : instance(p_instance), method(p_method), args(std::forward<P>(p_args)...) {}
        void call() override { invoke(std::index_sequence_for<A...>{}); }
        template <size_t... I> void invoke(std::index_sequence<I...>) {
            (instance->*method)(std::get<I>(args)...);
        }
    };

    template <class R, class T, class M, class... A> struct CommandRet : SyncCommand {
        R* ret;
        T* instance;
        M method;
        std::tuple<A...> args;
        template <class... P>
        CommandRet(R* p_ret, T* p_instance, M p_method, P&&... p_args)
            : ret(p_ret), instance(p_instance), method(p_method), args(std::forward<P>(p_args)...) {}
        void call() override { invoke(std::index_sequence_for<A...>{}); }
        template <size_t... I> void invoke(std::index_sequence<I...>) {
            *ret = (instance->*method)(std::get<I>(args)...);
        }
    };

    template <class T, class M, class... A> struct CommandSync : SyncCommand {
        T* instance;
        M method;
        std::tuple<A...> args;
        template <class... P>
        CommandSync(T* p_instance, M p_method, P&&... p_args)
            : instance(p_instance), method(p_method), args(std::forward<P>(p_args)...) {}
        void call() override { invoke(std::index_sequence_for<A...>{}); }
        template <size_t... I> void invoke(std::index_sequence<I...>) {
            (instance->*method)(std::get<I>(args)...);
        }
    };

    // Bytes a block of a command type takes: its header and its body.
    template <class C> static constexpr uint64_t block_size() {
        return 8 + ((uint64_t(sizeof(C)) + 7) & ~uint64_t(7));
    }

    template <class C> static constexpr void check_command_type() {
        static_assert(alignof(C) <= 8, "Command arguments need more alignment than the queue gives.");
        static_assert(block_size<C>() * 2 + 4 <= uint64_t(MIN_SIZE_KB) * 1024,
                      "Command too large for the smallest command queue.");
    }

    uint8_t* command_mem = nullptr;
    uint32_t read_word = 0;
    uint32_t write_word = 0;
    uint32_t release_offset = 0;
    uint32_t command_mem_size = 0;
    SyncSemaphore sync_sems[SYNC_SEMAPHORES];
    Mutex mutex;
    Semaphore* sync = nullptr;

    uint32_t& header_at(uint32_t p_offset) { return *reinterpret_cast<uint32_t*>(command_mem + p_offset); }

    // Reserves a block of p_block_size bytes with the lock held; the offset of
    // its body, or -1 when there is no room now.
    int64_t reserve(uint64_t p_block_size);
    // Reserves with waiting: returns with the lock held and room reserved.
    int64_t reserve_wait(uint64_t p_block_size);
    // Writes the header of a block that fits at p_offset and moves the
    // writer past it; the offset of its body.
    int64_t store_header(uint32_t p_offset, uint64_t p_block_size);

    template <class C, class... P> C* allocate_and_lock(P&&... p_args) {
        check_command_type<C>();
        int64_t body = reserve_wait(block_size<C>());
        return new (command_mem + body) C(std::forward<P>(p_args)...);
    }

    void wake_consumer() {
        if (sync) sync->post();
    }

    SyncSemaphore* _alloc_sync_sem();
    void wait_on(SyncSemaphore* p_ss) {
        p_ss->sem.wait();
        p_ss->in_use.store(false);
    }

public:
    explicit CommandQueueMT(bool p_sync, int64_t p_size_kb = DEFAULT_SIZE_KB);
    ~CommandQueueMT();
    CommandQueueMT(const CommandQueueMT&) = delete;
    CommandQueueMT& operator=(const CommandQueueMT&) = delete;

    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    void wait_for_flush();

    // Queues a call and returns at once.
    template <class T, class M, class... P> void push(T* p_instance, M p_method, P&&... p_args) {
        allocate_and_lock<Command<T, M, std::decay_t<P>...>>(p_instance, p_method,
                                                             std::forward<P>(p_args)...);
        unlock();
        wake_consumer();
    }

    // Queues a call and waits until the consumer has run it and stored its
    // result in *p_ret; the result pointer comes before the call's arguments.
    template <class T, class M, class R, class... P>
    void push_and_ret(T* p_instance, M p_method, R* p_ret, P&&... p_args) {
        SyncSemaphore* ss = _alloc_sync_sem();
        auto* cmd = allocate_and_lock<CommandRet<R, T, M, std::decay_t<P>...>>(p_ret, p_instance, p_method,
                                                                               std::forward<P>(p_args)...);
        cmd->sync_sem = ss;
        unlock();
        wake_consumer();
        wait_on(ss);
    }

    // Queues a call and waits until the consumer has run it.
    template <class T, class M, class... P> void push_and_sync(T* p_instance, M p_method, P&&... p_args) {
        using C = CommandSync<T, M, std::decay_t<P>...>;
        SyncSemaphore* ss = _alloc_sync_sem();
        C* cmd = allocate_and_lock<C>(p_instance, p_method, std::forward<P>(p_args)...);
        cmd->sync_sem = ss;
        unlock();
        wake_consumer();
        wait_on(ss);
    }

    bool flush_one(bool p_lock = true);
    void flush_all();
    void wait_and_flush_one();
    bool dealloc_one();

    // Inspection for tests and diagnostics: offsets as stored.
    uint32_t get_buffer_size() const { return command_mem_size; }
    uint32_t get_read_word() const { return read_word; }
    uint32_t get_write_word() const { return write_word; }
    uint32_t get_release_offset() const { return release_offset; }
};
