// The built-in call beside the work it wraps: sin, abs and clamp through
// OVScriptFunctions::call against the same math on doubles; range(1000000)
// against a C++ loop that fills an Array element by element; to_json and
// parse_json of a 10 MB value against the JSON class called directly.

#include <benchmark/benchmark.h>

#include <cmath>

#include "core/array.h"
#include "core/dictionary.h"
#include "core/io/json.h"
#include "core/math/math_funcs.h"
#include "modules/ovscript/ovscript_functions.h"
#include "bench/modules/modules_bench_setup.h"

namespace {

using FB = OVScriptFunctions;

void functions_bench_call(benchmark::State& state, FB::Function p_func, int p_count) {
    modules_bench_core_types();
    const Variant args[3] = {0.75, -1.0, 1.0};
    const Variant* ptrs[3] = {&args[0], &args[1], &args[2]};
    Variant result;
    Variant::CallError error;
    for (auto _ : state) {
        FB::call(p_func, ptrs, p_count, result, error);
        benchmark::DoNotOptimize(result);
    }
}

void BM_functions_call_sin(benchmark::State& state) { functions_bench_call(state, FB::MATH_SIN, 1); }
void BM_functions_call_abs(benchmark::State& state) { functions_bench_call(state, FB::MATH_ABS, 1); }
void BM_functions_call_clamp(benchmark::State& state) { functions_bench_call(state, FB::LOGIC_CLAMP, 3); }

// The peers read their inputs through DoNotOptimize so the math is not folded away.
void BM_functions_peer_sin(benchmark::State& state) {
    double x = 0.75;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        double r = std::sin(x);
        benchmark::DoNotOptimize(r);
    }
}

void BM_functions_peer_abs(benchmark::State& state) {
    double x = 0.75;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        double r = Math::abs(x);
        benchmark::DoNotOptimize(r);
    }
}

void BM_functions_peer_clamp(benchmark::State& state) {
    double x = 0.75, lo = -1.0, hi = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        double r = lo > x ? lo : (hi < x ? hi : x);
        benchmark::DoNotOptimize(r);
    }
}

constexpr int FUNCTIONS_BENCH_RANGE = 1000000;

void BM_functions_range(benchmark::State& state) {
    modules_bench_core_types();
    const Variant count = FUNCTIONS_BENCH_RANGE;
    const Variant* ptrs[1] = {&count};
    for (auto _ : state) {
        Variant result;
        Variant::CallError error;
        FB::call(FB::GEN_RANGE, ptrs, 1, result, error);
        benchmark::DoNotOptimize(result);
    }
}

void BM_functions_peer_range(benchmark::State& state) {
    modules_bench_core_types();
    for (auto _ : state) {
        Array array;
        for (int i = 0; i < FUNCTIONS_BENCH_RANGE; i++) array.push_back(i);
        benchmark::DoNotOptimize(array);
    }
}

// About 10 MB of JSON text: records of strings, numbers, flags and lists.
const Variant& functions_bench_json_value() {
    static const Variant value = [] {
        Array records;
        for (int i = 0; i < 70000; i++) {
            Dictionary record;
            record["name"] = "record number " + itos(i);
            record["value"] = i * 0.5;
            record["flag"] = (i % 3) == 0;
            Array list;
            for (int j = 0; j < 5; j++) list.push_back(i + j);
            record["list"] = list;
            record["note"] = "text with \"quotes\" and \\ slashes";
            records.push_back(record);
        }
        return Variant(records);
    }();
    return value;
}

const String& functions_bench_json_text() {
    static const String text = JSON::print(functions_bench_json_value(), "", true);
    return text;
}

// The first parse of the text grows the heap by hundreds of megabytes; it is
// done once, untimed, so that whichever side runs first does not pay for it.
void functions_bench_json_warm_up() {
    static const bool warmed = [] {
        Variant result;
        String error_text;
        int error_line = 0;
        JSON::parse(functions_bench_json_text(), result, error_text, error_line);
        return true;
    }();
    (void)warmed;
}

void BM_functions_to_json(benchmark::State& state) {
    modules_bench_core_types();
    functions_bench_json_warm_up();
    const Variant& value = functions_bench_json_value();
    const Variant* ptrs[1] = {&value};
    for (auto _ : state) {
        Variant result;
        Variant::CallError error;
        FB::call(FB::TO_JSON, ptrs, 1, result, error);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * functions_bench_json_text().length());
}

void BM_functions_peer_to_json(benchmark::State& state) {
    modules_bench_core_types();
    functions_bench_json_warm_up();
    const Variant& value = functions_bench_json_value();
    for (auto _ : state) {
        String text = JSON::print(value, "", true);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * functions_bench_json_text().length());
}

void BM_functions_parse_json(benchmark::State& state) {
    modules_bench_core_types();
    functions_bench_json_warm_up();
    const Variant text = functions_bench_json_text();
    const Variant* ptrs[1] = {&text};
    for (auto _ : state) {
        Variant result;
        Variant::CallError error;
        FB::call(FB::PARSE_JSON, ptrs, 1, result, error);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * functions_bench_json_text().length());
}

void BM_functions_peer_parse_json(benchmark::State& state) {
    modules_bench_core_types();
    functions_bench_json_warm_up();
    const String& text = functions_bench_json_text();
    for (auto _ : state) {
        Variant result;
        String error_text;
        int error_line = 0;
        JSON::parse(text, result, error_text, error_line);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}

} // namespace

BENCHMARK(BM_functions_call_sin);
BENCHMARK(BM_functions_peer_sin);
BENCHMARK(BM_functions_call_abs);
BENCHMARK(BM_functions_peer_abs);
BENCHMARK(BM_functions_call_clamp);
BENCHMARK(BM_functions_peer_clamp);
BENCHMARK(BM_functions_range)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_functions_peer_range)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_functions_to_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_functions_peer_to_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_functions_parse_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_functions_peer_parse_json)->Unit(benchmark::kMillisecond);
