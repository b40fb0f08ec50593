// CPU time of playing 44.1 kHz stereo from a test mix source to a null sink
// through the driver, beside a pa_simple write loop of the same samples.
// Both run in real time (the sink consumes at its rate), so the figure that
// matters is the process CPU time per played second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <pulse/simple.h>

#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/string_name.h"
#include "drivers/pulseaudio/audio_driver_pulseaudio.h"
#include "tests/core/os/test_os.h"
#include "tests/support/pulse_server.h"

namespace {

constexpr int RATE = 44100;

double process_cpu_seconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

float sine_sample(uint64_t p_frame) {
    return float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(p_frame) / RATE));
}

void mix_sine(void* p_user, int p_frames, float* p_buffer, int p_channels) {
    uint64_t& frame = *static_cast<uint64_t*>(p_user);
    for (int f = 0; f < p_frames; ++f, ++frame)
        for (int c = 0; c < p_channels; ++c) p_buffer[f * p_channels + c] = sine_sample(frame);
}

void setup_once() {
    static bool once = [] {
        // Another benchmark of this program may have set the pool up already.
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        orvik::test::test_os();
        return true;
    }();
    (void)once;
}

} // namespace

static void BM_PulseAudioDriverOutput(benchmark::State& state) {
    setup_once();
    orvik::test::PulseServer server;
    if (!server.start()) {
        state.SkipWithError("PulseAudio is not available");
        return;
    }
    ProjectSettings settings;
    uint64_t frame = 0;
    AudioDriver::set_mix_func(&mix_sine, &frame);
    AudioDriverPulseAudio driver;
    if (driver.init() != OK) {
        state.SkipWithError("the driver did not start");
        return;
    }
    const uint64_t frames = uint64_t(state.range(0)) * RATE;
    double cpu = 0.0;
    for (auto _ : state) {
        double before = process_cpu_seconds();
        frame = 0;
        driver.start();
        while (frame < frames) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cpu += process_cpu_seconds() - before;
    }
    driver.finish();
    AudioDriver::set_mix_func(nullptr, nullptr);
    state.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_PulseAudioDriverOutput)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PaSimpleWritePeer(benchmark::State& state) {
    setup_once();
    orvik::test::PulseServer server;
    if (!server.start()) {
        state.SkipWithError("PulseAudio is not available");
        return;
    }
    pa_sample_spec format = {PA_SAMPLE_S16LE, RATE, 2};
    int error = 0;
    pa_simple* simple =
        pa_simple_new(nullptr, "peer", PA_STREAM_PLAYBACK, nullptr, "Sound", &format, nullptr, nullptr, &error);
    if (!simple) {
        state.SkipWithError("pa_simple_new failed");
        return;
    }
    const uint64_t frames = uint64_t(state.range(0)) * RATE;
    const int chunk = 512;
    std::vector<int16_t> pcm(chunk * 2);
    double cpu = 0.0;
    for (auto _ : state) {
        double before = process_cpu_seconds();
        for (uint64_t f = 0; f < frames; f += chunk) {
            for (int i = 0; i < chunk; ++i) {
                int16_t s = int16_t(sine_sample(f + uint64_t(i)) * 32767.0f);
                pcm[2 * i] = s;
                pcm[2 * i + 1] = s;
            }
            pa_simple_write(simple, pcm.data(), pcm.size() * sizeof(int16_t), &error);
        }
        pa_simple_drain(simple, &error);
        cpu += process_cpu_seconds() - before;
    }
    pa_simple_free(simple);
    state.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_PaSimpleWritePeer)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
