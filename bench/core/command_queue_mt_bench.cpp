// Handing small calls to a consumer thread: the command ring beside a
// std::mutex + std::deque queue of the same calls, consumed the same way
// (one wake-up per command). Items per second are commands per second.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "core/command_queue_mt.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t COMMANDS = 1 << 12; // the sanitizer smoke run stays short
#else
constexpr int64_t COMMANDS = 1000000;
#endif

struct Counter {
    uint64_t sum = 0;
    bool exit = false;
    void add(uint64_t p_value) { sum += p_value; }
    void finish() { exit = true; }
};

void BM_CommandQueueMT_push_flush(benchmark::State& state) {
    const int64_t commands = state.range(0);
    for (auto _ : state) {
        CommandQueueMT queue(true);
        Counter counter;
        std::thread consumer([&] {
            while (!counter.exit) queue.wait_and_flush_one();
            queue.flush_all();
        });
        std::thread producer([&] {
            for (int64_t i = 0; i < commands; i++) queue.push(&counter, &Counter::add, uint64_t(i));
            queue.push(&counter, &Counter::finish);
        });
        producer.join();
        consumer.join();
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_CommandQueueMT_push_flush)->Arg(COMMANDS)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: a locked deque of small call records and a counting wake-up.
void BM_mutex_deque_push_flush(benchmark::State& state) {
    const int64_t commands = state.range(0);
    struct Call {
        Counter* target;
        void (Counter::*method)(uint64_t);
        uint64_t arg;
    };
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Call> calls;
        Counter counter;
        std::thread consumer([&] {
            while (!counter.exit) {
                std::unique_lock<std::mutex> lock(mutex);
                while (calls.empty()) wake.wait(lock);
                Call call = calls.front();
                calls.pop_front();
                lock.unlock();
                if (call.method) {
                    (call.target->*call.method)(call.arg);
                } else {
                    call.target->finish();
                }
            }
        });
        std::thread producer([&] {
            for (int64_t i = 0; i <= commands; i++) {
                Call call{&counter, i < commands ? &Counter::add : nullptr, uint64_t(i)};
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    calls.push_back(call);
                }
                wake.notify_one();
            }
        });
        producer.join();
        consumer.join();
        benchmark::DoNotOptimize(counter.sum);
    }
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_mutex_deque_push_flush)->Arg(COMMANDS)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
