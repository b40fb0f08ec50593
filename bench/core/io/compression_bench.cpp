// Compression against zlib and libzstd called directly on the same 1 MiB:
// the service must add nothing measurable. decompress_dynamic on 64 MiB is
// measured beside decompress at the known size.

#include <benchmark/benchmark.h>

#include <vector>

#include <zlib.h>
#include <zstd.h>

#include "core/io/compression.h"

namespace {

std::vector<uint8_t> compression_bench_payload(size_t p_size) {
    std::vector<uint8_t> out(p_size);
    uint32_t x = 1;
    for (size_t i = 0; i < p_size; i++) {
        x = x * 1103515245u + 12345u;
        out[i] = (i > 64 && (x >> 28) < 12) ? out[i - 1 - ((x >> 8) % 60)] : uint8_t(x >> 16);
    }
    return out;
}

const std::vector<uint8_t>& compression_mib() {
    static std::vector<uint8_t> data = compression_bench_payload(1 << 20);
    return data;
}

std::vector<uint8_t> compression_packed(const std::vector<uint8_t>& p_src, Compression::Mode p_mode) {
    std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(int(p_src.size()), p_mode)));
    out.resize(size_t(Compression::compress(out.data(), p_src.data(), int(p_src.size()), p_mode)));
    return out;
}

void BM_Compression_compress(benchmark::State& state) {
    Compression::Mode mode = Compression::Mode(state.range(0));
    const std::vector<uint8_t>& src = compression_mib();
    std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(int(src.size()), mode)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Compression::compress(out.data(), src.data(), int(src.size()), mode));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_Compression_decompress(benchmark::State& state) {
    Compression::Mode mode = Compression::Mode(state.range(0));
    const std::vector<uint8_t>& src = compression_mib();
    std::vector<uint8_t> in = compression_packed(src, mode);
    std::vector<uint8_t> out(src.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Compression::decompress(out.data(), int(out.size()), in.data(), int(in.size()), mode));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

int compression_direct_deflate(uint8_t* p_dst, const std::vector<uint8_t>& p_src, int p_window_bits) {
    z_stream s = {};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, p_window_bits, 8, Z_DEFAULT_STRATEGY);
    uLong bound = deflateBound(&s, uLong(p_src.size()));
    s.next_in = const_cast<Bytef*>(p_src.data());
    s.avail_in = uInt(p_src.size());
    s.next_out = p_dst;
    s.avail_out = uInt(bound);
    deflate(&s, Z_FINISH);
    int n = int(s.total_out);
    deflateEnd(&s);
    return n;
}

int compression_direct_inflate(uint8_t* p_dst, size_t p_cap, const std::vector<uint8_t>& p_src, int p_window_bits) {
    z_stream s = {};
    inflateInit2(&s, p_window_bits);
    s.next_in = const_cast<Bytef*>(p_src.data());
    s.avail_in = uInt(p_src.size());
    s.next_out = p_dst;
    s.avail_out = uInt(p_cap);
    inflate(&s, Z_FINISH);
    int n = int(s.total_out);
    inflateEnd(&s);
    return n;
}

// Peers: modes 1 and 3 through zlib, mode 2 through libzstd.
void BM_Direct_compress(benchmark::State& state) {
    Compression::Mode mode = Compression::Mode(state.range(0));
    const std::vector<uint8_t>& src = compression_mib();
    std::vector<uint8_t> out(ZSTD_compressBound(src.size()) + 1024);
    for (auto _ : state) {
        if (mode == Compression::MODE_ZSTD) {
            benchmark::DoNotOptimize(ZSTD_compress(out.data(), out.size(), src.data(), src.size(), 3));
        } else {
            benchmark::DoNotOptimize(compression_direct_deflate(out.data(), src, mode == Compression::MODE_GZIP ? 31 : 15));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_Direct_decompress(benchmark::State& state) {
    Compression::Mode mode = Compression::Mode(state.range(0));
    const std::vector<uint8_t>& src = compression_mib();
    std::vector<uint8_t> in = compression_packed(src, mode);
    std::vector<uint8_t> out(src.size());
    for (auto _ : state) {
        if (mode == Compression::MODE_ZSTD) {
            benchmark::DoNotOptimize(ZSTD_decompress(out.data(), out.size(), in.data(), in.size()));
        } else {
            benchmark::DoNotOptimize(compression_direct_inflate(out.data(), out.size(), in, mode == Compression::MODE_GZIP ? 31 : 15));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}


void BM_Compression_decompress_dynamic(benchmark::State& state) {
    static bool pool_ready = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        return true;
    }();
    (void)pool_ready;
    std::vector<uint8_t> src = compression_bench_payload(size_t(state.range(0)));
    std::vector<uint8_t> in = compression_packed(src, Compression::MODE_DEFLATE);
    for (auto _ : state) {
        PoolVector<uint8_t> out;
        benchmark::DoNotOptimize(
                Compression::decompress_dynamic(&out, -1, in.data(), int(in.size()), Compression::MODE_DEFLATE));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Compression_decompress_known_size(benchmark::State& state) {
    std::vector<uint8_t> src = compression_bench_payload(size_t(state.range(0)));
    std::vector<uint8_t> in = compression_packed(src, Compression::MODE_DEFLATE);
    std::vector<uint8_t> out(src.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Compression::decompress(out.data(), int(out.size()), in.data(), int(in.size()),
                                                         Compression::MODE_DEFLATE));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Compression_compress)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_compress)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compression_decompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_decompress)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compression_decompress_dynamic)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compression_decompress_known_size)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
