#include "core/os/thread_work_pool.h"

#include "core/os/os.h"

void ThreadWorkPool::_thread_function(void* p_user) {
    WorkerRecord* record = static_cast<WorkerRecord*>(p_user);
    while (true) {
        record->wake.wait();
        if (record->exit_requested.load()) return;
        record->batch->work();
        record->done.post();
    }
}

void ThreadWorkPool::init(int p_worker_count) {
    ERR_FAIL_COND(threads != nullptr);
    if (p_worker_count < 0) {
        OS* os = OS::get_singleton();
        p_worker_count = os ? os->get_default_thread_pool_size() : int(std::thread::hardware_concurrency());
        if (p_worker_count < 1) p_worker_count = 1;
    }
    WorkerRecord* records = memnew_arr(WorkerRecord, uint32_t(p_worker_count));
    if (p_worker_count > 0 && !records) return; // the allocator reported; no worker starts on a missing array
    worker_count = uint32_t(p_worker_count);
    threads = records;
    for (uint32_t i = 0; i < worker_count; i++) {
        threads[i].exit_requested.store(false);
        threads[i].thread.start(&ThreadWorkPool::_thread_function, &threads[i]);
        if (!threads[i].thread.is_started()) {
            // The system refused a thread (reported): the pool works with
            // those it has, or on the owning thread when it has none.
            worker_count = i;
            break;
        }
    }
}

// Runs per worker a batch is cut into at least, so that a slow item delays
// its worker by little; and the longest run one claim takes.
static constexpr uint32_t RUNS_PER_WORKER = 64;
static constexpr uint32_t MAX_CHUNK = 256;

uint32_t ThreadWorkPool::_chunk_for(uint32_t p_item_count) const {
    if (worker_count == 0) return 1;
    uint32_t chunk = p_item_count / (worker_count * RUNS_PER_WORKER);
    if (chunk < 1) chunk = 1;
    if (chunk > MAX_CHUNK) chunk = MAX_CHUNK;
    return chunk;
}

void ThreadWorkPool::_wake_workers(BaseWork* p_work, uint32_t p_item_count) {
    current_work = p_work;
    active_workers = p_item_count < worker_count ? p_item_count : worker_count;
    for (uint32_t i = 0; i < active_workers; i++) {
        threads[i].batch = p_work;
        threads[i].wake.post();
    }
}

void ThreadWorkPool::end_work() {
    ERR_FAIL_COND(current_work == nullptr);
    if (active_workers == 0) current_work->work(); // no worker started: the items run here
    for (uint32_t i = 0; i < active_workers; i++) {
        threads[i].done.wait();
        threads[i].batch = nullptr;
    }
    active_workers = 0;
    memdelete(current_work);
    current_work = nullptr;
}

void ThreadWorkPool::finish() {
    if (threads == nullptr) return;
    for (uint32_t i = 0; i < worker_count; i++) {
        threads[i].exit_requested.store(true);
        threads[i].wake.post();
    }
    for (uint32_t i = 0; i < worker_count; i++) threads[i].thread.wait_to_finish();
    memdelete_arr(threads);
    threads = nullptr;
    worker_count = 0;
}

ThreadWorkPool::~ThreadWorkPool() {
    if (threads != nullptr) finish();
}
