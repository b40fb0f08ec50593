// DecodeFrame on a full 512x384 screen, beside memcpy of the same pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/vk/frame.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;

void put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
}

// Literal and copy heavy, as still pictures and title screens are: literal
// rows, whole-row copies and rows of long literal and copy runs.
std::string screenFrame() {
    std::string f;
    put16(f, kHeight);
    put16(f, kWidth);
    for (int y = 0; y < kHeight; ++y) {
        switch (y % 4) {
        case 0: // literal row
            f.push_back(1 << 2);
            for (int x = 0; x < kWidth; ++x) f.push_back(static_cast<char>(x * 7 + y));
            break;
        case 1: f.push_back(static_cast<char>(14 << 2)); break; // copy the row above
        case 2: // 2 runs of 256: a literal and a copy from the row above
            f.push_back(static_cast<char>(5 << 2));
            f.push_back(5), f.push_back(static_cast<char>(256 - 32));
            for (int x = 0; x < 256; ++x) f.push_back(static_cast<char>(x ^ y));
            f.push_back(3), f.push_back(static_cast<char>(256 - 32));
            break;
        default: // copy from two rows up
            f.push_back(static_cast<char>(13 << 2));
        }
    }
    return f;
}

void BM_DecodeFrame(benchmark::State& state) {
    const std::string f = screenFrame();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    vk::FrameBuffer fb;
    (void)vk::DecodeFrame(bytes, fb); // the buffer grows once, then is reused
    for (auto _ : state) {
        auto r = vk::DecodeFrame(bytes, fb);
        benchmark::DoNotOptimize(r.value.Width);
        benchmark::DoNotOptimize(fb.Pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DecodeFrame);

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(kWidth * kHeight, 7), dst(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyFrame);

} // namespace
