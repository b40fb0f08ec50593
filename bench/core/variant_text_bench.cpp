// The text syntax of values: parsing a generated value file from a string
// stream, and writing it. The generated text is JSON-compatible (nested
// objects and arrays of strings, integers, reals, booleans and null), so
// Python's json.loads is timed on the same text beside the parse.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/pool_vector.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"

namespace {

void ensure_text_setup() {
    // Other value benchmarks of this program may have built the pool table already.
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        return true;
    }();
    (void)done;
}

// One record of a scene-like file: a few named fields, a short list of numbers.
Variant make_record(std::mt19937& p_rng, int p_index) {
    Dictionary d;
    d["name"] = "node_" + itos(p_index);
    d["type"] = (p_rng() & 1) ? "Sprite" : "Node2D";
    d["visible"] = bool(p_rng() & 1);
    d["z"] = int64_t(p_rng() % 1000) - 500;
    d["alpha"] = double(p_rng() % 1000) / 8.0;
    Array pos;
    for (int i = 0; i < 6; i++) pos.push_back(double(int(p_rng() % 100000)) / 4.0);
    d["points"] = pos;
    d["script"] = Variant();
    return d;
}

// About p_bytes of text.
String make_text(size_t p_bytes) {
    ensure_text_setup();
    std::mt19937 rng(7);
    Array records;
    String text;
    // A record writes to roughly 200 bytes; generate until the text is large enough.
    int count = int(p_bytes / 200) + 1;
    for (int i = 0; i < count; i++) records.push_back(make_record(rng, i));
    VariantWriter::write_to_string(records, text);
    return text;
}

constexpr size_t TEXT_BYTES = 256 * 1024; // short enough for the sanitizer smoke run

void BM_VariantText_parse(benchmark::State& state) {
    const String text = make_text(TEXT_BYTES);
    for (auto _ : state) {
        VariantParser::StreamString stream(text);
        Variant value;
        String err;
        int line = 1;
        Error e = VariantParser::parse(&stream, value, err, line);
        if (e != OK) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_VariantText_parse);

// The peer: Python's json.loads on the same text, timed inside a python3
// process that this benchmark starts; each iteration is one process run,
// which loads the text a few times and reports the mean processor time of
// one load. Both rates are thus rates of processor time, which a busy
// machine disturbs less than the time on the clock.
void BM_PythonJson_loads(benchmark::State& state) {
    const CharString text = make_text(TEXT_BYTES).utf8();
    char dir[] = "/tmp/orvik_json_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string text_path = std::string(dir) + "/text.json";
    const std::string script_path = std::string(dir) + "/time_loads.py";
    FILE* f = fopen(text_path.c_str(), "wb");
    if (f) {
        fwrite(text.get_data(), 1, size_t(text.length()), f);
        fclose(f);
    }
    f = fopen(script_path.c_str(), "w");
    if (f) {
        fputs("import json, sys, time\n"
              "text = open(sys.argv[1], encoding='utf-8').read()\n"
              "json.loads(text)\n"
              "count = int(sys.argv[2])\n"
              "start = time.process_time()\n"
              "for _ in range(count):\n"
              "    json.loads(text)\n"
              "print((time.process_time() - start) / count)\n",
              f);
        fclose(f);
    }
    const std::string command = "python3 '" + script_path + "' '" + text_path + "' 10";
    for (auto _ : state) {
        double seconds = -1;
        FILE* p = popen(command.c_str(), "r");
        if (p) {
            if (fscanf(p, "%lf", &seconds) != 1) seconds = -1;
            pclose(p);
        }
        if (seconds <= 0) {
            state.SkipWithError("python3 did not report a time");
            break;
        }
        state.SetIterationTime(seconds);
    }
    unlink(text_path.c_str());
    unlink(script_path.c_str());
    rmdir(dir);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_PythonJson_loads)->UseManualTime()->Iterations(5);

void BM_VariantText_write(benchmark::State& state) {
    const String text = make_text(TEXT_BYTES);
    VariantParser::StreamString stream(text);
    Variant value;
    String err;
    int line = 1;
    VariantParser::parse(&stream, value, err, line);
    for (auto _ : state) {
        String out;
        VariantWriter::write_to_string(value, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_VariantText_write);

} // namespace
