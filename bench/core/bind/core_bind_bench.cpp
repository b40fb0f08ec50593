// The script wrappers beside the services they forward to, each called as a
// script calls it (Object::call by name), with an outside peer where one
// exists: File.get_line over a 256 MB text beside FileAccess::get_line and
// std::getline; Marshalls' raw Base64 of 100 MB beside mbedTLS; JSON of a
// 10 MB document beside the engine's JSON and nlohmann-json; Geometry's clip
// and offset of 1,000 polygons beside the engine's Geometry.

#include <benchmark/benchmark.h>

#include <mbedtls/base64.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/core/io/bench_files.h"
#include "core/bind/core_bind.h"
#include "core/class_db.h"
#include "core/io/json.h"

namespace {

void bind_bench_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        ClassDB::register_class<Reference>();
        ClassDB::register_class<JSONParseResult>();
        ClassDB::register_class<_File>();
        ClassDB::register_class<_Marshalls>();
        ClassDB::register_class<_JSON>();
        ClassDB::register_class<_Geometry>();
        return true;
    }();
    (void)done;
}

Variant bind_call(Object* p_object, const StringName& p_method, const Variant& p_a = Variant(),
                  const Variant& p_b = Variant(), int p_argc = 0) {
    const Variant* args[2] = {&p_a, &p_b};
    Variant::CallError ce;
    return p_object->call(p_method, args, p_argc, ce);
}

// --- File.get_line ----------------------------------------------------------------------

constexpr size_t BIND_TEXT_BYTES = size_t(256) << 20;

const std::string& bind_text_path() {
    static const std::string path = [] {
        const std::string p = bench_files_dir() + "/lines.txt";
        std::ofstream out(p, std::ios::binary);
        std::mt19937 rng(5);
        std::string line;
        for (size_t written = 0; written < BIND_TEXT_BYTES; written += line.size()) {
            line = "line " + std::to_string(written) + " caf\xc3\xa9 " + std::string(rng() % 80, 'x') + "\n";
            out << line;
        }
        return p;
    }();
    return path;
}

void BM_Bind_File_get_line_call(benchmark::State& state) {
    bind_bench_setup();
    const String path = String::utf8(bind_text_path().c_str());
    Ref<_File> file(memnew(_File));
    const StringName get_line = "get_line";
    const StringName eof = "eof_reached";
    for (auto _ : state) {
        file->open(path, _File::READ);
        size_t lines = 0;
        while (!bool(bind_call(file.ptr(), eof))) {
            String l = bind_call(file.ptr(), get_line);
            benchmark::DoNotOptimize(l);
            lines++;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BIND_TEXT_BYTES));
}

void BM_Bind_File_get_line_direct(benchmark::State& state) {
    bind_bench_setup();
    const String path = String::utf8(bind_text_path().c_str());
    for (auto _ : state) {
        FileAccessRef f(FileAccess::open(path, FileAccess::READ));
        size_t lines = 0;
        while (!f->eof_reached()) {
            String l = f->get_line();
            benchmark::DoNotOptimize(l);
            lines++;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BIND_TEXT_BYTES));
}

void BM_Bind_File_get_line_std_getline(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(bind_text_path(), std::ios::binary);
        std::string l;
        size_t lines = 0;
        while (std::getline(in, l)) lines++;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BIND_TEXT_BYTES));
}

// --- Marshalls raw Base64 ---------------------------------------------------------------

constexpr int BIND_RAW_BYTES = 100 * 1000 * 1000;

const PoolVector<uint8_t>& bind_raw_bytes() {
    static const PoolVector<uint8_t> bytes = [] {
        bind_bench_setup();
        PoolVector<uint8_t> b;
        b.resize(BIND_RAW_BYTES);
        PoolVector<uint8_t>::Write w = b.write();
        uint32_t x = 9;
        for (int i = 0; i < BIND_RAW_BYTES; i++) {
            x = x * 1664525u + 1013904223u;
            w[i] = uint8_t(x >> 24);
        }
        return b;
    }();
    return bytes;
}

void BM_Bind_Marshalls_raw_to_base64_call(benchmark::State& state) {
    _Marshalls* m = memnew(_Marshalls);
    const Variant raw = bind_raw_bytes();
    const StringName method = "raw_to_base64";
    for (auto _ : state) {
        Variant text = bind_call(m, method, raw, Variant(), 1);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BIND_RAW_BYTES);
    memdelete(m);
}

void BM_Bind_Marshalls_raw_to_base64_mbedtls(benchmark::State& state) {
    PoolVector<uint8_t>::Read r = bind_raw_bytes().read();
    std::vector<unsigned char> out(size_t(BIND_RAW_BYTES) / 3 * 4 + 8);
    for (auto _ : state) {
        size_t written = 0;
        mbedtls_base64_encode(out.data(), out.size(), &written, r.ptr(), BIND_RAW_BYTES);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BIND_RAW_BYTES);
}

void BM_Bind_Marshalls_base64_to_raw_call(benchmark::State& state) {
    _Marshalls* m = memnew(_Marshalls);
    const Variant text = m->raw_to_base64(bind_raw_bytes());
    const StringName method = "base64_to_raw";
    for (auto _ : state) {
        Variant raw = bind_call(m, method, text, Variant(), 1);
        benchmark::DoNotOptimize(raw);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BIND_RAW_BYTES);
    memdelete(m);
}

void BM_Bind_Marshalls_base64_to_raw_mbedtls(benchmark::State& state) {
    PoolVector<uint8_t>::Read r = bind_raw_bytes().read();
    std::vector<unsigned char> text(size_t(BIND_RAW_BYTES) / 3 * 4 + 8);
    size_t text_len = 0;
    mbedtls_base64_encode(text.data(), text.size(), &text_len, r.ptr(), BIND_RAW_BYTES);
    std::vector<unsigned char> out(BIND_RAW_BYTES + 4);
    for (auto _ : state) {
        size_t written = 0;
        mbedtls_base64_decode(out.data(), out.size(), &written, text.data(), text_len);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BIND_RAW_BYTES);
}

// --- JSON -------------------------------------------------------------------------------

const std::string& bind_json_document() {
    static const std::string text = [] {
        std::mt19937 rng(11);
        std::string out = "[";
        for (int i = 0; out.size() < 10 * 1000 * 1000; i++) {
            if (i) out += ",";
            out += "{\"name\":\"item_" + std::to_string(i) +
                   "\",\"visible\":" + ((rng() & 1) ? "true" : "false") +
                   ",\"x\":" + std::to_string(int(rng() % 100000) - 50000) +
                   ",\"alpha\":" + std::to_string(double(rng() % 1000) / 8.0) + ",\"path\":[";
            for (int j = 0; j < 6; j++) out += (j ? "," : "") + std::to_string(rng() % 4096);
            out += "]}";
        }
        return out + "]";
    }();
    return text;
}

void BM_Bind_Json_parse_call(benchmark::State& state) {
    bind_bench_setup();
    _JSON* json = memnew(_JSON);
    const Variant text = String::utf8(bind_json_document().data(), int(bind_json_document().size()));
    const StringName method = "parse";
    for (auto _ : state) {
        Variant r = bind_call(json, method, text, Variant(), 1);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bind_json_document().size()));
    memdelete(json);
}

void BM_Bind_Json_parse_direct(benchmark::State& state) {
    bind_bench_setup();
    const String text = String::utf8(bind_json_document().data(), int(bind_json_document().size()));
    for (auto _ : state) {
        Variant value;
        String err;
        int line;
        JSON::parse(text, value, err, line);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bind_json_document().size()));
}

void BM_Bind_Json_parse_nlohmann(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(bind_json_document());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bind_json_document().size()));
}

Variant bind_json_value() {
    Variant value;
    String err;
    int line;
    JSON::parse(String::utf8(bind_json_document().data(), int(bind_json_document().size())), value, err,
                line);
    return value;
}

void BM_Bind_Json_print_call(benchmark::State& state) {
    bind_bench_setup();
    _JSON* json = memnew(_JSON);
    const Variant value = bind_json_value();
    const StringName method = "print";
    for (auto _ : state) {
        Variant r = bind_call(json, method, value, Variant(), 1);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bind_json_document().size()));
    memdelete(json);
}

void BM_Bind_Json_print_direct(benchmark::State& state) {
    bind_bench_setup();
    const Variant value = bind_json_value();
    for (auto _ : state) {
        String r = JSON::print(value);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bind_json_document().size()));
}

void BM_Bind_Json_print_nlohmann(benchmark::State& state) {
    const nlohmann::json value = nlohmann::json::parse(bind_json_document());
    for (auto _ : state) {
        std::string r = value.dump();
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bind_json_document().size()));
}

// --- Geometry ---------------------------------------------------------------------------

const std::vector<Vector<Vector2>>& bind_polygons() {
    static const std::vector<Vector<Vector2>> list = [] {
        std::mt19937 rng(3);
        std::vector<Vector<Vector2>> out;
        for (int i = 0; i < 1000; i++) {
            Vector<Vector2> p;
            const Vector2 c(float(rng() % 1000), float(rng() % 1000));
            const int n = 5 + int(rng() % 12);
            for (int k = 0; k < n; k++) {
                const float a = 6.2831853f * float(k) / float(n);
                const float r = 10.0f + float(rng() % 20);
                p.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
            }
            out.push_back(p);
        }
        return out;
    }();
    return list;
}

void BM_Bind_Geometry_clip_offset_call(benchmark::State& state) {
    bind_bench_setup();
    _Geometry* g = memnew(_Geometry);
    std::vector<Variant> polys;
    for (const Vector<Vector2>& p : bind_polygons()) polys.push_back(p);
    const StringName clip = "clip_polygons_2d";
    const StringName offset = "offset_polygon_2d";
    const Variant delta = 2.5;
    for (auto _ : state) {
        for (size_t i = 0; i < polys.size(); i++) {
            Variant c = bind_call(g, clip, polys[i], polys[(i + 1) % polys.size()], 2);
            Variant o = bind_call(g, offset, polys[i], delta, 2);
            benchmark::DoNotOptimize(c);
            benchmark::DoNotOptimize(o);
        }
    }
    memdelete(g);
}

void BM_Bind_Geometry_clip_offset_direct(benchmark::State& state) {
    const std::vector<Vector<Vector2>>& polys = bind_polygons();
    for (auto _ : state) {
        for (size_t i = 0; i < polys.size(); i++) {
            auto c = Geometry::clip_polygons_2d(polys[i], polys[(i + 1) % polys.size()]);
            auto o = Geometry::offset_polygon_2d(polys[i], 2.5f, Geometry::JOIN_SQUARE);
            benchmark::DoNotOptimize(c);
            benchmark::DoNotOptimize(o);
        }
    }
}

} // namespace

BENCHMARK(BM_Bind_File_get_line_call)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Bind_File_get_line_direct)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Bind_File_get_line_std_getline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Bind_Marshalls_raw_to_base64_call)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bind_Marshalls_raw_to_base64_mbedtls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bind_Marshalls_base64_to_raw_call)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bind_Marshalls_base64_to_raw_mbedtls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bind_Json_parse_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Json_parse_direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Json_parse_nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Json_print_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Json_print_direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Json_print_nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Geometry_clip_offset_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bind_Geometry_clip_offset_direct)->Unit(benchmark::kMillisecond);
