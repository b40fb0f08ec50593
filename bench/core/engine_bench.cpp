// The engine registry's getters beside reading a plain global of the same
// type, and a singleton look-up by name beside a std::unordered_map look-up
// of the same name among the same names.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "core/engine.h"

namespace {

constexpr int kReadsPerIteration = 64;

// A fresh load each time: the clobber forbids keeping the value in a register.
template <typename F> void bench_reads(benchmark::State& state, F p_read) {
    for (auto _ : state) {
        for (int i = 0; i < kReadsPerIteration; i++) {
            benchmark::ClobberMemory();
            benchmark::DoNotOptimize(p_read());
        }
    }
    state.SetItemsProcessed(state.iterations() * kReadsPerIteration);
}

Engine& bench_engine() {
    static bool names = [] {
        StringName::setup();
        return true;
    }();
    (void)names;
    static Engine engine;
    return engine;
}

uint64_t plain_counter = 0;
float plain_float = 1.0f;
Engine* plain_engine_pointer = nullptr;

void BM_EngineGetFramesDrawn(benchmark::State& state) {
    Engine* engine = &bench_engine();
    bench_reads(state, [engine] { return engine->get_frames_drawn(); });
}
BENCHMARK(BM_EngineGetFramesDrawn);

void BM_PlainGlobalUint64(benchmark::State& state) {
    bench_reads(state, [] { return plain_counter; });
}
BENCHMARK(BM_PlainGlobalUint64);

void BM_EngineGetTimeScale(benchmark::State& state) {
    Engine* engine = &bench_engine();
    bench_reads(state, [engine] { return engine->get_time_scale(); });
}
BENCHMARK(BM_EngineGetTimeScale);

// A virtual getter, called through the pointer as every caller does.
void BM_EngineGetFramesPerSecond(benchmark::State& state) {
    Engine* engine = &bench_engine();
    bench_reads(state, [engine] { return engine->get_frames_per_second(); });
}
BENCHMARK(BM_EngineGetFramesPerSecond);

void BM_PlainGlobalFloat(benchmark::State& state) {
    bench_reads(state, [] { return plain_float; });
}
BENCHMARK(BM_PlainGlobalFloat);

void BM_EngineGetSingleton(benchmark::State& state) {
    bench_engine();
    bench_reads(state, [] { return Engine::get_singleton(); });
}
BENCHMARK(BM_EngineGetSingleton);

void BM_PlainGlobalPointer(benchmark::State& state) {
    plain_engine_pointer = &bench_engine();
    bench_reads(state, [] { return plain_engine_pointer; });
}
BENCHMARK(BM_PlainGlobalPointer);

// The names core start-up and the servers register.
const char* const kSingletonNames[] = {
    "ProjectSettings",
    "IP",
    "Geometry",
    "ResourceLoader",
    "ResourceSaver",
    "OS",
    "Engine",
    "ClassDB",
    "Marshalls",
    "TranslationServer",
    "Input",
    "InputMap",
    "JSON",
    "Time",
    "VisualServer",
    "AudioServer",
    "PhysicsServer",
    "Physics2DServer",
    "NavigationServer",
    "Performance",
};
const char* const kLookedUp = "TranslationServer";

void BM_EngineSingletonByName(benchmark::State& state) {
    bench_engine(); // sets up the name table
    Engine engine;
    uintptr_t n = 1;
    for (const char* name : kSingletonNames)
        engine.add_singleton(Engine::Singleton(name, reinterpret_cast<Object*>(16 * n++)));
    const String name = kLookedUp;
    for (auto _ : state) benchmark::DoNotOptimize(engine.get_singleton_object(name));
}
BENCHMARK(BM_EngineSingletonByName);

void BM_UnorderedMapByName(benchmark::State& state) {
    bench_engine();
    std::unordered_map<std::string, Object*> map;
    uintptr_t n = 1;
    for (const char* name : kSingletonNames) map[name] = reinterpret_cast<Object*>(16 * n++);
    const std::string name = kLookedUp;
    for (auto _ : state) {
        auto it = map.find(name);
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_UnorderedMapByName);

} // namespace
