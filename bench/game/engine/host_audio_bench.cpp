// Rendering a played sound to stereo PCM: a 60 s sound at 22,050 Hz should
// take at most 10 ms. The peer is a plain copy of the same output size.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "game/engine/host_audio.h"
#include "game/vk/audio.h"

namespace {

vk::Audio sound(int64_t seconds) {
    vk::Audio a;
    a.SampleRate = 22050;
    a.Samples.resize(static_cast<size_t>(seconds * a.SampleRate));
    for (size_t i = 0; i < a.Samples.size(); ++i) a.Samples[i] = static_cast<float>((i % 200) / 100.0 - 1.0);
    return a;
}

void BM_HostAudioPlay(benchmark::State& state) {
    const vk::Audio a = sound(state.range(0));
    engine::HostAudio audio;
    for (auto _ : state) {
        auto handle = audio.Play("sound", a, {.Volume = 0.8, .Pan = 0.25});
        benchmark::DoNotOptimize(audio.TakeBuffer(audio.TakeEvents().back().ID));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.Samples.size()));
}
BENCHMARK(BM_HostAudioPlay)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_CopyOfSameSize(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0) * 22050 * 4);
    std::vector<uint8_t> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_CopyOfSameSize)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace
