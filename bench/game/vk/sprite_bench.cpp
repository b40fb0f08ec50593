// Sprite decoding: a 256 × 256 prop picture of literal, fill, skip and
// copy-from-above runs, beside memcpy of the two pixel planes it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/vk/sprite.h"

namespace {

constexpr int kSide = 256;

void put16_sprite(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
}

// Even rows: literal runs of 63 with a fill and a skip; odd rows copy the
// row above in runs of 63 (the cursor runs on across rows).
std::string sprite() {
    std::string s;
    put16_sprite(s, kSide);
    put16_sprite(s, kSide);
    put16_sprite(s, 0);
    put16_sprite(s, 0);
    for (int row = 0; row < kSide; ++row) {
        std::string codes;
        int left = kSide;
        while (left > 0) {
            const int n = left < 63 ? left : 63;
            if (row % 2 == 1) {
                codes.push_back(static_cast<char>(n << 2 | 0));
            } else if (left % 3 == 0) {
                codes.push_back(static_cast<char>(n << 2 | 2));
                codes.push_back(static_cast<char>(row));
            } else if (left % 5 == 0) {
                codes.push_back(static_cast<char>(n << 2 | 1));
            } else {
                codes.push_back(static_cast<char>(n << 2 | 3));
                for (int i = 0; i < n; ++i) codes.push_back(static_cast<char>(i * 7 + row));
            }
            left -= n;
        }
        put16_sprite(s, static_cast<int>(codes.size()));
        s += codes;
    }
    return s;
}

void BM_DecodeSprite(benchmark::State& state) {
    const std::string data = sprite();
    const vk::Bytes bytes = vk::Bytes::Copy(data);
    for (auto _ : state) {
        auto r = vk::DecodeSprite(bytes);
        benchmark::DoNotOptimize(r.value.Indexed.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 2);
}
BENCHMARK(BM_DecodeSprite);

void BM_MemcpySpritePlanes(benchmark::State& state) {
    std::vector<uint8_t> src(kSide * kSide * 2, 5), dst(kSide * kSide * 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 2);
}
BENCHMARK(BM_MemcpySpritePlanes);

} // namespace
