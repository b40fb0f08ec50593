// N players of 16-bit stereo samples mixing into the master bus, one
// 1024-frame _driver_process of the audio server per iteration (on the dummy
// driver, called directly), beside a plain loop that does the least of the
// same work: convert the same samples to float, scale them, add them into a
// stereo float buffer and convert the sum to 32-bit integers. At a pitch
// other than 1 the plain loop steps through the source with linear
// interpolation, as the sample renderer does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/scene/scene_bench_setup.h"
#include "bench/scene/scene_malloc_counter.h"
#include "scene/audio/audio_stream_player.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/resources/audio_stream_sample.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio_server.h"

namespace {

constexpr int AUDIO_BENCH_MIX_FRAMES = 1024;
// Ten seconds of source: no voice reaches the end while it is measured.
constexpr int AUDIO_BENCH_SOURCE_FRAMES = 441000;

std::vector<int16_t> audio_bench_source() {
    std::vector<int16_t> src(size_t(AUDIO_BENCH_SOURCE_FRAMES) * 2);
    uint32_t seed = 12345u;
    for (int16_t& s : src) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(int32_t(seed >> 16) - 32768) / 4;
    }
    return src;
}

// The audio server on the dummy driver, whose mix thread never starts: the
// benchmark is the mix thread.
AudioServer* audio_bench_server() {
    static AudioServer* server = [] {
        bench_scene_core_setup();
        AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1)->set_singleton();
        AudioServer* made = memnew(AudioServer);
        made->init();
        return made;
    }();
    return server;
}

void BM_AudioStreamPlayers(benchmark::State& state) {
    const int voices = int(state.range(0));
    const float pitch = float(state.range(1)) / 10.0f;
    AudioServer* server = audio_bench_server();
    std::vector<int16_t> src = audio_bench_source();
    PoolVector<uint8_t> bytes;
    bytes.resize(int(src.size() * 2));
    memcpy(bytes.write().ptr(), src.data(), src.size() * 2);
    Ref<AudioStreamSample> sample;
    sample.instance();
    sample->set_format(AudioStreamSample::FORMAT_16_BITS);
    sample->set_stereo(true);
    sample->set_data(bytes);
    sample->set_loop_mode(AudioStreamSample::LOOP_FORWARD);
    sample->set_loop_end(AUDIO_BENCH_SOURCE_FRAMES - 1);

    SceneTree* tree = memnew(SceneTree);
    tree->init();
    for (int i = 0; i < voices; i++) {
        AudioStreamPlayer* player = memnew(AudioStreamPlayer);
        player->set_stream(sample);
        player->set_pitch_scale(pitch);
        player->set_volume_db(-12.0f);
        tree->get_root()->add_child(player);
        player->play(float(i) * 0.01f);
    }
    std::vector<int32_t> out(size_t(AUDIO_BENCH_MIX_FRAMES) * 2);
    server->_driver_process(AUDIO_BENCH_MIX_FRAMES, out.data()); // carries out the starts

    int64_t mallocs = 0;
    for (auto _ : state) {
        const int64_t before = bench_scene_mallocs.load(std::memory_order_relaxed);
        server->_driver_process(AUDIO_BENCH_MIX_FRAMES, out.data());
        mallocs += bench_scene_mallocs.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["us_per_voice"] = benchmark::Counter(
        double(state.iterations()) * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (BENCH_SCENE_COUNTS_MALLOCS)
        state.counters["mallocs_per_step"] = double(mallocs) / double(state.iterations());
    tree->finish();
    memdelete(tree);
}
BENCHMARK(BM_AudioStreamPlayers)
    ->ArgsProduct({{1, 16, 64}, {10, 13}})
    ->ArgNames({"voices", "pitch_x10"})
    ->Unit(benchmark::kMicrosecond);

int32_t plain_to_int32(float p_v) {
    if (p_v > 1.0f) p_v = 1.0f;
    if (p_v < -1.0f) p_v = -1.0f;
    return int32_t(p_v * 2147483000.0f);
}

void BM_PlainMixLoop(benchmark::State& state) {
    const int voices = int(state.range(0));
    const float pitch = float(state.range(1)) / 10.0f;
    std::vector<int16_t> src = audio_bench_source();
    const float gain = std::exp(-12.0f * 0.115129255f) / 32767.0f;
    const uint32_t increment = uint32_t(pitch * 8192.0f);
    std::vector<uint64_t> positions(static_cast<size_t>(voices));
    for (int v = 0; v < voices; v++) positions[size_t(v)] = uint64_t(v) * 441u << 13;
    std::vector<float> mix(size_t(AUDIO_BENCH_MIX_FRAMES) * 2);
    std::vector<int32_t> out(mix.size());
    const uint64_t wrap = uint64_t(AUDIO_BENCH_SOURCE_FRAMES - 2) << 13;

    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int v = 0; v < voices; v++) {
            uint64_t pos = positions[size_t(v)];
            for (int f = 0; f < AUDIO_BENCH_MIX_FRAMES; f++) {
                const size_t i = size_t(pos >> 13) * 2;
                if (increment == 8192u) {
                    mix[size_t(f) * 2] += float(src[i]) * gain;
                    mix[size_t(f) * 2 + 1] += float(src[i + 1]) * gain;
                } else {
                    const float frac = float(pos & 8191u) / 8192.0f;
                    mix[size_t(f) * 2] += (float(src[i]) + (float(src[i + 2]) - float(src[i])) * frac) * gain;
                    mix[size_t(f) * 2 + 1] +=
                        (float(src[i + 1]) + (float(src[i + 3]) - float(src[i + 1])) * frac) * gain;
                }
                pos += increment;
                if (pos >= wrap) pos = 0;
            }
            positions[size_t(v)] = pos;
        }
        for (size_t i = 0; i < mix.size(); i++) out[i] = plain_to_int32(mix[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["us_per_voice"] = benchmark::Counter(
        double(state.iterations()) * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainMixLoop)
    ->ArgsProduct({{1, 16, 64}, {10, 13}})
    ->ArgNames({"voices", "pitch_x10"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
