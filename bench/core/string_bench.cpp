// String conversions against their C library peers: UTF-8 decoding and
// encoding against glibc iconv, and number formatting against snprintf.

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/ustring.h"

namespace {

// One megabyte shows the conversion itself; 100 MB, the size of a large
// file, also counts the fresh pages each side's output needs.
#if defined(__SANITIZE_ADDRESS__)
#define TEXT_SIZES ->Arg(1 << 16)
#else
#define TEXT_SIZES ->Arg(1 << 20)->Arg(100 << 20)
#endif

// Text of mostly ASCII words with Latin, Greek, CJK and emoji characters mixed in.
std::string make_string_text(bool p_ascii_only, size_t p_bytes) {
    static const char* const pieces[] = {"the ", "quick ", "brown ", "fox ", "jumps\n", "caf\xC3\xA9 ",
                                         "\xCE\xB1\xCE\xB2\xCE\xB3 ", "\xE6\x97\xA5\xE6\x9C\xAC ",
                                         "\xF0\x9F\x98\x80 "};
    std::mt19937 rng(17);
    std::string text;
    while (text.size() < p_bytes) text += pieces[rng() % (p_ascii_only ? 5 : 9)];
    return text;
}

void decode_with_string(benchmark::State& state, bool p_ascii) {
    const std::string text = make_string_text(p_ascii, size_t(state.range(0)));
    for (auto _ : state) {
        String s;
        s.parse_utf8(text.data(), int(text.size()));
        benchmark::DoNotOptimize(s.ptr());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

// The peers write into a fresh buffer each time, as a conversion that hands
// out a new text must.
void decode_with_iconv(benchmark::State& state, bool p_ascii) {
    const std::string text = make_string_text(p_ascii, size_t(state.range(0)));
    iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
    for (auto _ : state) {
        size_t out_left = (text.size() + 1) * sizeof(wchar_t);
        char* out = static_cast<char*>(malloc(out_left));
        char* in = const_cast<char*>(text.data());
        size_t in_left = text.size();
        char* dst = out;
        iconv(cd, &in, &in_left, &dst, &out_left);
        benchmark::DoNotOptimize(out);
        free(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

void encode_with_string(benchmark::State& state, bool p_ascii) {
    const std::string text = make_string_text(p_ascii, size_t(state.range(0)));
    const String s = String::utf8(text.data(), int(text.size()));
    for (auto _ : state) {
        CharString c = s.utf8();
        benchmark::DoNotOptimize(c.ptr());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

void encode_with_iconv(benchmark::State& state, bool p_ascii) {
    const std::string text = make_string_text(p_ascii, size_t(state.range(0)));
    const String s = String::utf8(text.data(), int(text.size()));
    iconv_t cd = iconv_open("UTF-8", "WCHAR_T");
    for (auto _ : state) {
        size_t out_left = text.size() + 16;
        char* out = static_cast<char*>(malloc(out_left));
        char* in = reinterpret_cast<char*>(const_cast<CharType*>(s.ptr()));
        size_t in_left = size_t(s.length()) * sizeof(CharType);
        char* dst = out;
        iconv(cd, &in, &in_left, &dst, &out_left);
        benchmark::DoNotOptimize(out);
        free(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

void BM_String_parse_utf8_mixed(benchmark::State& state) { decode_with_string(state, false); }
void BM_iconv_decode_mixed(benchmark::State& state) { decode_with_iconv(state, false); }
void BM_String_parse_utf8_ascii(benchmark::State& state) { decode_with_string(state, true); }
void BM_iconv_decode_ascii(benchmark::State& state) { decode_with_iconv(state, true); }
void BM_String_utf8_mixed(benchmark::State& state) { encode_with_string(state, false); }
void BM_iconv_encode_mixed(benchmark::State& state) { encode_with_iconv(state, false); }
void BM_String_utf8_ascii(benchmark::State& state) { encode_with_string(state, true); }
void BM_iconv_encode_ascii(benchmark::State& state) { encode_with_iconv(state, true); }

// A spread of magnitudes, the same for both sides.
std::vector<int64_t> integers() {
    std::mt19937_64 rng(3);
    std::vector<int64_t> v(1024);
    for (int64_t& x : v) x = int64_t(rng()) >> (rng() % 64);
    return v;
}

void BM_itos(benchmark::State& state) {
    const std::vector<int64_t> v = integers();
    size_t i = 0;
    for (auto _ : state) {
        String s = itos(v[i++ & 1023]);
        benchmark::DoNotOptimize(s.ptr());
    }
}

void BM_snprintf_lld(benchmark::State& state) {
    const std::vector<int64_t> v = integers();
    size_t i = 0;
    char buf[32];
    for (auto _ : state) {
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(v[i++ & 1023]));
        benchmark::DoNotOptimize(buf);
    }
}

std::vector<double> reals() {
    std::mt19937_64 rng(4);
    std::vector<double> v(1024);
    for (double& x : v) x = double(int64_t(rng() % 2000000) - 1000000) / 1024.0;
    return v;
}

void BM_String_num(benchmark::State& state) {
    const std::vector<double> v = reals();
    size_t i = 0;
    for (auto _ : state) {
        String s = String::num(v[i++ & 1023]);
        benchmark::DoNotOptimize(s.ptr());
    }
}

void BM_snprintf_lf(benchmark::State& state) {
    const std::vector<double> v = reals();
    size_t i = 0;
    char buf[256];
    for (auto _ : state) {
        snprintf(buf, sizeof(buf), "%lf", v[i++ & 1023]);
        benchmark::DoNotOptimize(buf);
    }
}

} // namespace

BENCHMARK(BM_String_parse_utf8_mixed) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iconv_decode_mixed) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_String_parse_utf8_ascii) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iconv_decode_ascii) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_String_utf8_mixed) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iconv_encode_mixed) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_String_utf8_ascii) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_iconv_encode_ascii) TEXT_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_itos);
BENCHMARK(BM_snprintf_lld);
BENCHMARK(BM_String_num);
BENCHMARK(BM_snprintf_lf);
