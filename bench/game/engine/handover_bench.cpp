// Task hand-over: one resume of a task and the request it sends back. A
// frame's full budget of 10000 requests must cost well under 10 ms.
#include <benchmark/benchmark.h>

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
