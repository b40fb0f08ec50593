// Sound conversion on the host's audio path: stereo PCM writing and
// resampling of one second of 44.1 kHz audio, beside memcpy of the output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/vk/audio.h"

namespace {

constexpr size_t kSamples = 44100;

std::vector<float> tone() {
    std::vector<float> s(kSamples);
    for (size_t i = 0; i < kSamples; ++i) s[i] = static_cast<float>(std::sin(i * 0.05));
    return s;
}

void BM_WriteStereoPCM(benchmark::State& state) {
    const vk::Audio a{44100, tone()};
    std::vector<uint8_t> out(kSamples * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.WriteStereoPCM(out, 0.8, 0.25));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_WriteStereoPCM);

void BM_Resample(benchmark::State& state) {
    const std::vector<float> in = tone();
    for (auto _ : state) {
        auto r = vk::Resample(in, 22050, 44100); // one second in, two out
        benchmark::DoNotOptimize(r.value.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples * 2);
}
BENCHMARK(BM_Resample);

void BM_MemcpyPCM(benchmark::State& state) {
    std::vector<uint8_t> src(kSamples * 4, 3), dst(kSamples * 4);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_MemcpyPCM);

} // namespace
