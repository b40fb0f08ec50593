// Reading and printing a 10 MB JSON document, beside nlohmann::json doing the
// same on the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "core/io/json.h"
#include "core/pool_vector.h"

namespace {

constexpr size_t DOCUMENT_BYTES = 10 * 1000 * 1000;

void ensure_json_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        return true;
    }();
    (void)done;
}

// Records shaped like a game's saved state: names, flags, numbers, lists.
const std::string& document() {
    static const std::string text = [] {
        std::mt19937 rng(11);
        std::string out = "[";
        for (int i = 0; out.size() < DOCUMENT_BYTES; i++) {
            if (i) out += ",";
            out += "{\"name\":\"item_" + std::to_string(i) + "\",\"label\":\"caf\\u00e9 \\\"" +
                   std::to_string(rng() % 1000) + "\\\"\",\"visible\":" + ((rng() & 1) ? "true" : "false") +
                   ",\"owner\":null,\"x\":" + std::to_string(int(rng() % 100000) - 50000) +
                   ",\"alpha\":" + std::to_string(double(rng() % 1000) / 8.0) + ",\"path\":[";
            for (int j = 0; j < 6; j++) out += (j ? "," : "") + std::to_string(rng() % 4096);
            out += "]}";
        }
        return out + "]";
    }();
    return text;
}

void BM_Json_parse(benchmark::State& state) {
    ensure_json_setup();
    const String text = String::utf8(document().data(), int(document().size()));
    for (auto _ : state) {
        Variant value;
        String err;
        int line;
        JSON::parse(text, value, err, line);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}

void BM_Json_parse_nlohmann(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}

void BM_Json_print(benchmark::State& state) {
    ensure_json_setup();
    Variant value;
    String err;
    int line;
    JSON::parse(String::utf8(document().data(), int(document().size())), value, err, line);
    for (auto _ : state) {
        String text = JSON::print(value);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}

void BM_Json_print_nlohmann(benchmark::State& state) {
    const nlohmann::json value = nlohmann::json::parse(document());
    for (auto _ : state) {
        std::string text = value.dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}

BENCHMARK(BM_Json_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_parse_nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_print)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_print_nlohmann)->Unit(benchmark::kMillisecond);

} // namespace
