#pragma once

// A fixed set of worker threads that run one batch of indexed work items at a
// time. Items are handed out through one atomic counter; workers sleep on a
// semaphore between batches. Driven by one owning thread.

#include <atomic>
#include <cstdint>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"

class ThreadWorkPool {
public:
    struct BaseWork {
        std::atomic<uint64_t>* index = nullptr;
        uint32_t item_count = 0;
        // Items claimed per step of the counter: large batches hand out runs
        // so that workers do not fight over the counter for every item.
        uint32_t chunk = 1;
        virtual void work() = 0;
        virtual ~BaseWork() = default;
    };

    template <class C, class M, class U> struct Work : public BaseWork {
        C* instance = nullptr;
        M method;
        U userdata;

        void work() override {
            while (true) {
                // 64-bit, so workers overshooting the end never wrap back into it.
                const uint64_t first = index->fetch_add(chunk, std::memory_order_relaxed);
                if (first >= item_count) break;
                const uint64_t last = first + chunk < item_count ? first + chunk : item_count;
                for (uint64_t i = first; i < last; i++) (instance->*method)(uint32_t(i), userdata);
            }
        }
    };

private:
    struct WorkerRecord {
        Thread thread;
        Semaphore wake;
        Semaphore done;
        std::atomic<bool> exit_requested{false};
        BaseWork* batch = nullptr;
    };

    std::atomic<uint64_t> next_index{0};
    WorkerRecord* threads = nullptr;
    uint32_t worker_count = 0;
    uint32_t active_workers = 0;
    BaseWork* current_work = nullptr;

    static void _thread_function(void* p_user);
    void _wake_workers(BaseWork* p_work, uint32_t p_item_count);
    uint32_t _chunk_for(uint32_t p_item_count) const;

public:
    // A negative count takes the OS object's default pool size.
    void init(int p_worker_count = -1);
    uint32_t get_worker_count() const { return worker_count; }
    bool is_initialized() const { return threads != nullptr; }

    template <class C, class M, class U>
    void begin_work(uint32_t p_item_count, C* p_instance, M p_method, U p_userdata) {
        ERR_FAIL_COND(!threads);
        ERR_FAIL_COND(current_work != nullptr);
        next_index.store(0, std::memory_order_release);
        Work<C, M, U>* w = memnew((Work<C, M, U>));
        w->index = &next_index;
        w->item_count = p_item_count;
        w->chunk = _chunk_for(p_item_count);
        w->instance = p_instance;
        w->method = p_method;
        w->userdata = p_userdata;
        _wake_workers(w, p_item_count);
    }

    void end_work();

    template <class C, class M, class U>
    void run_batch(uint32_t p_item_count, C* p_instance, M p_method, U p_userdata) {
        if (p_item_count == 0) return;
        if (p_item_count == 1) {
            // One item never touches the workers.
            (p_instance->*p_method)(0, p_userdata);
            return;
        }
        begin_work(p_item_count, p_instance, p_method, p_userdata);
        end_work();
    }

    void finish();

    ThreadWorkPool() = default;
    ~ThreadWorkPool();
    ThreadWorkPool(const ThreadWorkPool&) = delete;
    ThreadWorkPool& operator=(const ThreadWorkPool&) = delete;
};
