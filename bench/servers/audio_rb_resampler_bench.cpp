// Ten seconds of 44.1 kHz stereo carried to 48 kHz through the ring-buffer
// resampler (the producer writes what fits, the consumer pulls 1024-frame
// mixes), beside a plain linear interpolation over one flat array. The
// "x_realtime" counter is the played time over the wall time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "servers/audio/audio_rb_resampler.h"

namespace {

constexpr int RB_BENCH_SRC = 44100;
constexpr int RB_BENCH_DST = 48000;
constexpr int RB_BENCH_SECONDS = 10;
constexpr int RB_BENCH_CHUNK = 1024;

std::vector<float> rb_bench_source() {
    std::vector<float> src(size_t(RB_BENCH_SRC) * RB_BENCH_SECONDS * 2);
    for (size_t i = 0; i < src.size(); i++) src[i] = std::sin(float(i) * 0.01f) * 0.5f;
    return src;
}

void BM_RingResampler(benchmark::State& state) {
    std::vector<float> src = rb_bench_source();
    std::vector<AudioFrame> out(RB_BENCH_CHUNK);
    const int total_out = RB_BENCH_DST * RB_BENCH_SECONDS;
    for (auto _ : state) {
        AudioRBResampler rb;
        rb.setup(2, RB_BENCH_SRC, RB_BENCH_DST, 100, 0);
        size_t written = 0;
        int mixed = 0;
        while (mixed < total_out) {
            int n = rb.get_free_frames();
            size_t left = src.size() / 2 - written;
            if (size_t(n) > left) n = int(left);
            float* staging = rb.get_staging_buffer();
            for (int i = 0; i < n * 2; i++) staging[i] = src[written * 2 + size_t(i)];
            rb.write(n);
            written += size_t(n);
            rb.mix(out.data(), RB_BENCH_CHUNK);
            mixed += RB_BENCH_CHUNK;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(RB_BENCH_SECONDS) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RingResampler)->Unit(benchmark::kMillisecond);

// Peer: the same interpolation over a flat array, no ring and no producer.
void BM_PlainLinearResample(benchmark::State& state) {
    std::vector<float> src = rb_bench_source();
    const int total_out = RB_BENCH_DST * RB_BENCH_SECONDS;
    std::vector<AudioFrame> out(static_cast<size_t>(total_out));
    const uint32_t step = (uint32_t(RB_BENCH_SRC) << 13) / RB_BENCH_DST;
    const size_t last = src.size() / 2 - 1;
    for (auto _ : state) {
        uint64_t pos = 0;
        for (int k = 0; k < total_out; k++) {
            pos += step;
            size_t i = size_t(pos >> 13);
            if (i >= last) i = last - 1;
            float f = float(pos & 8191) / 8192.0f;
            out[size_t(k)] = AudioFrame(src[i * 2] + (src[i * 2 + 2] - src[i * 2]) * f,
                                        src[i * 2 + 1] + (src[i * 2 + 3] - src[i * 2 + 1]) * f);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(RB_BENCH_SECONDS) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLinearResample)->Unit(benchmark::kMillisecond);

} // namespace
