// Digests of a String (UTF-8 conversion plus the digest) against the same
// digest of the same bytes made directly with mbedTLS.

#include <benchmark/benchmark.h>

#include <mbedtls/md5.h>
#include <mbedtls/sha256.h>

#include "core/ustring.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int TEXT_CHARS = 1 << 16; // keeps the sanitizer smoke run short
#else
constexpr int TEXT_CHARS = 1 << 24;
#endif

const String& ascii_text() {
    static String text = [] {
        String s;
        s.resize(TEXT_CHARS + 1);
        CharType* w = s.writable_ptr();
        for (int i = 0; i < TEXT_CHARS; i++) w[i] = CharType('a' + (i * 7) % 26);
        w[TEXT_CHARS] = 0;
        return s;
    }();
    return text;
}

void BM_String_md5_text(benchmark::State& state) {
    const String& text = ascii_text();
    for (auto _ : state) benchmark::DoNotOptimize(text.md5_text());
    state.SetBytesProcessed(state.iterations() * TEXT_CHARS);
}

void BM_mbedtls_md5_same_bytes(benchmark::State& state) {
    CharString bytes = ascii_text().utf8();
    unsigned char out[16];
    for (auto _ : state) {
        mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(bytes.get_data()), size_t(bytes.length()), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * TEXT_CHARS);
}

void BM_String_sha256_text(benchmark::State& state) {
    const String& text = ascii_text();
    for (auto _ : state) benchmark::DoNotOptimize(text.sha256_text());
    state.SetBytesProcessed(state.iterations() * TEXT_CHARS);
}

void BM_mbedtls_sha256_same_bytes(benchmark::State& state) {
    CharString bytes = ascii_text().utf8();
    unsigned char out[32];
    for (auto _ : state) {
        mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(bytes.get_data()), size_t(bytes.length()), out, 0);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * TEXT_CHARS);
}

} // namespace

BENCHMARK(BM_String_md5_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mbedtls_md5_same_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_String_sha256_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mbedtls_sha256_same_bytes)->Unit(benchmark::kMillisecond);
