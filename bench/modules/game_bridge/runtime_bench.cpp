// What a script pays for buffer("frame"): the player's frame copied once
// into the result record and once into the engine's byte array, beside one
// memcpy of the same bytes. The 512 × 384 frame and one of HD size (the
// presenter's frame grown to 1024 × 768) go the same way.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/modules/modules_bench_setup.h"
#include "game/capi/handles.h"
#include "modules/game_bridge/register_types.h"
#include "modules/game_bridge/runtime.h"

namespace {

void ensureRuntimeBenchTypes() {
    static bool done = [] {
        modules_bench_core_types();
        register_brimsal_types();
        return true;
    }();
    (void)done;
}

void BM_RuntimeBufferFrame(benchmark::State& state) {
    ensureRuntimeBenchTypes();
    const size_t bytes = static_cast<size_t>(state.range(0));
    Ref<VelkoRuntime> rt;
    rt.instance();
    Object* owner = memnew(Object);
    if (rt->initialize(owner) != String() || rt->execute("boot", "{}") != String()) {
        state.SkipWithError("no player");
        return;
    }
    engine::Player& p = *capi::FindPlayer(rt->get_handle())->player;
    p.Host->Director->Screen->Frame.assign(bytes, 7);
    for (auto _ : state) {
        ++p.Context->Version;  // a new frame each time
        PoolByteArray frame = rt->buffer("frame", "{}");
        if (size_t(frame.size()) != bytes) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(frame);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    rt = Ref<VelkoRuntime>();
    memdelete(owner);
}
BENCHMARK(BM_RuntimeBufferFrame)->Arg(786432)->Arg(3145728);

void BM_RuntimeFrameMemcpyPeer(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_RuntimeFrameMemcpyPeer)->Arg(786432)->Arg(3145728);

} // namespace
