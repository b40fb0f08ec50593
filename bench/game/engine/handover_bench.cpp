// Task hand-over: one resume of a task and the request it sends back. A
// frame's full budget of 10000 requests must cost well under 10 ms.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "game/engine/executor.h"

namespace {

using engine::Executor;
using engine::Task;

// A task that yields back to the pump on every pass: each request parks the
// task, the pump's Wake makes it runnable and resumes it.
void BM_HandOverYield(benchmark::State& state) {
    Executor ex;
    bool stop = false;
    ex.Start("yielder", [&](Task& t) {
        while (!stop) t.Wait(nullptr);
        return vk::Error();
    });
    const int64_t budget = state.range(0);
    for (auto _ : state) ex.Pump(false, budget, 0);
    state.SetItemsProcessed(state.iterations() * budget);
    stop = true;
    ex.Pump(false, 0, 0);
}
BENCHMARK(BM_HandOverYield)->Arg(1000)->Arg(10000);

// A task asking for effects: the pump answers without giving up the turn.
void BM_HandOverEffect(benchmark::State& state) {
    Executor ex;
    bool stop = false;
    int64_t sum = 0;
    ex.Start("asker", [&](Task& t) {
        while (!stop) t.Effect([&] { return engine::TaskReply{++sum, {}}; });
        return vk::Error();
    });
    const int64_t budget = state.range(0);
    for (auto _ : state) ex.Pump(false, budget, 0);
    state.SetItemsProcessed(state.iterations() * budget);
    stop = true;
    ex.Pump(false, 0, 0);
}
BENCHMARK(BM_HandOverEffect)->Arg(10000);

} // namespace

namespace {

// A whole task's life: start, one turn, end. Hover and cursor handling
// start a few of these every frame.
void BM_TaskLifetime(benchmark::State& state) {
    Executor ex;
    for (auto _ : state) {
        ex.Start("short", [](Task&) { return vk::Error(); });
        benchmark::DoNotOptimize(ex.Pump(false, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskLifetime);

} // namespace

namespace {

// The peer: the same hand-over between two threads, each waiting on a
// condition variable for its turn (a task thread per script, as a
// thread-based executor would run it).
void BM_HandOverThreadsPeer(benchmark::State& state) {
    std::mutex mu;
    std::condition_variable cv;
    bool task_turn = false, stop = false;
    std::thread task([&] {
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            cv.wait(lock, [&] { return task_turn || stop; });
            if (stop) return;
            task_turn = false; // the request: hand control back
            cv.notify_all();
        }
    });
    const int64_t budget = state.range(0);
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mu);
        for (int64_t i = 0; i < budget; ++i) {
            task_turn = true; // resume the task
            cv.notify_all();
            cv.wait(lock, [&] { return !task_turn; });
        }
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        stop = true;
    }
    cv.notify_all();
    task.join();
    state.SetItemsProcessed(state.iterations() * budget);
}
BENCHMARK(BM_HandOverThreadsPeer)->Arg(1000);

} // namespace
