// One empty frame of the frame loop (empty main loop, a fixed rate of 60 so
// no pacing, no renderer, the stub physics and navigation servers) against
// the least a frame must do: read the clock, call the main loop's idle and
// flush an empty message queue.

#include <benchmark/benchmark.h>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/message_queue.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "main/main.h"
#include "main/main_state.h"
#include "servers/register_server_types.h"
#include "core/core_string_names.h"
#include "tests/core/os/test_os.h"
#include "tests/core/variant_setup.h"

namespace {

class BenchMainLoop : public MainLoop {
    ORVCLASS(BenchMainLoop, MainLoop);

public:
    bool idle(float p_time) override {
        benchmark::DoNotOptimize(p_time);
        return false;
    }
};

struct FrameBenchWorld {
    Engine engine;
    ProjectSettings* settings = nullptr;
    MessageQueue* queue = nullptr;
    BenchMainLoop* loop = nullptr;

    FrameBenchWorld() {
        orvik::test::ensure_variant_setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        orvik::test::TestOS& os = orvik::test::test_os();
        settings = memnew(ProjectSettings);
        queue = memnew(MessageQueue);
        loop = memnew(BenchMainLoop);
        os.main_loop = loop;
        register_server_types();
        MainState& s = main_state();
        s = MainState();
        s.args.fixed_fps = 60;
        main_initialize_physics(s);
        main_initialize_navigation_server(s);
        s.main_timer_sync.init(os.get_ticks_usec());
    }
    ~FrameBenchWorld() {
        MainState& s = main_state();
        main_finalize_navigation_server(s);
        main_finalize_physics(s);
        unregister_server_types();
        orvik::test::test_os().main_loop = nullptr;
        memdelete(loop);
        memdelete(queue);
        memdelete(settings);
    }
};

void BM_MainIterationEmptyFrame(benchmark::State& state) {
    FrameBenchWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(Main::iteration());
}
BENCHMARK(BM_MainIterationEmptyFrame);

void BM_PeerClockIdleFlush(benchmark::State& state) {
    FrameBenchWorld world;
    OS* os = OS::get_singleton();
    for (auto _ : state) {
        benchmark::DoNotOptimize(os->get_ticks_usec());
        benchmark::DoNotOptimize(world.loop->idle(1.0f / 60.0f));
        world.queue->flush();
    }
}
BENCHMARK(BM_PeerClockIdleFlush);

} // namespace
