// The C interface's own costs: handing out 100 queued events as one JSON
// text (beside nlohmann's dump of the same records), and a 64 MiB host read
// through the callback (beside one memcpy of it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/capi/handles.h"
#include "game/capi/native_bridge.h"
#include "game/capi/player_api.h"

namespace {

using json = nlohmann::json;

void benchSilentHost(uintptr_t, const char*, const char*, const uint8_t*, int64_t, VemraResult*) {}

// A hundred events as a game makes them: sounds starting and the player's own.
std::vector<json> hundredEvents() {
    std::vector<json> out;
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0)
            out.push_back({{"type", "audio_play"}, {"id", i}, {"channel", "sound"}, {"rate", 22050},
                           {"samples", 4410 + i}, {"loop", false}, {"volume", 0.0}, {"on", false}});
        else
            out.push_back({{"type", "log"}, {"text", "script step " + std::to_string(i) + " done"}});
    }
    return out;
}

void BM_CapiEvents100(benchmark::State& state) {
    const uintptr_t handle = vemra_player_new(1, reinterpret_cast<void*>(&benchSilentHost));
    engine::Player& p = *capi::FindPlayer(handle)->player;
    const std::vector<json> events = hundredEvents();
    for (auto _ : state) {
        state.PauseTiming();
        for (const json& e : events) p.emit(e);
        state.ResumeTiming();
        VemraResult r{};
        vemra_player_call(handle, "events", "", &r);
        if (r.kind != VEMRA_KIND_JSON) state.SkipWithError("no events");
        std::free(r.data);
    }
    vemra_player_close(handle);
}
BENCHMARK(BM_CapiEvents100);

void BM_CapiEventsDumpPeer(benchmark::State& state) {
    const json all = hundredEvents();
    for (auto _ : state) {
        std::string text = all.dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_CapiEventsDumpPeer);

constexpr size_t kReadBytes = size_t(64) << 20;

struct readHost {
    std::vector<uint8_t> file = std::vector<uint8_t>(kReadBytes, 3);
    static void Answer(uintptr_t host, const char*, const char*, const uint8_t*, int64_t, VemraResult* out) {
        const auto& file = reinterpret_cast<readHost*>(host)->file;
        out->data = static_cast<uint8_t*>(std::malloc(file.size()));
        std::memcpy(out->data, file.data(), file.size());
        out->size = static_cast<int64_t>(file.size());
        out->kind = VEMRA_KIND_BYTES;
    }
};

void BM_CapiHostRead64MiB(benchmark::State& state) {
    readHost host;
    capi::NativePlayerBridge bridge(reinterpret_cast<uint64_t>(&host), reinterpret_cast<void*>(&readHost::Answer));
    for (auto _ : state) {
        auto [bytes, err] = bridge.Read("/cd1/big.mov");
        if (err || bytes.size() != kReadBytes) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadBytes));
}
BENCHMARK(BM_CapiHostRead64MiB)->Unit(benchmark::kMillisecond);

void BM_CapiRead64MiBMemcpyPeer(benchmark::State& state) {
    std::vector<uint8_t> src(kReadBytes, 3), dst(kReadBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kReadBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadBytes));
}
BENCHMARK(BM_CapiRead64MiBMemcpyPeer)->Unit(benchmark::kMillisecond);

// The same copy into memory fresh from malloc, as any copy of a 64 MiB
// answer lands: blocks this large are mapped anew and faulted in.
void BM_CapiRead64MiBFreshMemcpyPeer(benchmark::State& state) {
    std::vector<uint8_t> src(kReadBytes, 3);
    for (auto _ : state) {
        auto* dst = static_cast<uint8_t*>(std::malloc(kReadBytes));
        std::memcpy(dst, src.data(), kReadBytes);
        benchmark::DoNotOptimize(dst);
        std::free(dst);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadBytes));
}
BENCHMARK(BM_CapiRead64MiBFreshMemcpyPeer)->Unit(benchmark::kMillisecond);

} // namespace
