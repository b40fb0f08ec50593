// Parsing a generated 100,000-line untyped script (loops, conditions,
// expressions, literals), beside its peers: Lua 5.4's luaL_loadbuffer (which
// also compiles) on the same structure in this binary, and CPython's
// ast.parse on the same structure in an outside process that times itself.
// The same script as an "OVSC" stream measures the buffer tokenizer against
// the text tokenizer, and parse_bytecode against parse.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <lua5.4/lua.hpp>
#include <string>
#include <unistd.h>

#include "core/core_string_names.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_call.h"
#include "modules/ovscript/ovscript_parser.h"
#include "bench/modules/modules_bench_setup.h"
#include "bench/modules/ovscript/python_peer.h"

namespace {

// Ten lines per chunk.
constexpr int PARSE_BENCH_CHUNKS = 10000;
constexpr int PARSE_BENCH_LINES = PARSE_BENCH_CHUNKS * 10;

void parse_bench_setup() {
    modules_bench_core_types();
}

std::string parse_bench_script(const char* p_language) {
    const std::string lang = p_language;
    std::string out;
    char buf[1024];
    for (int i = 0; i < PARSE_BENCH_CHUNKS; i++) {
        if (lang == "lua") {
            // Each chunk is a function of its own: one Lua function may not
            // declare more than 32767 locals, and each loop declares some.
            snprintf(buf, sizeof(buf),
                     "function c%d()\na%d = %d + 2 * 3\ns%d = \"text %d\"\nl%d = {1, 2.5, \"x\", a%d}\n"
                     "for j%d = 0, 9 do\n  if j%d %% 2 == 0 then\n    a%d = a%d + j%d * 3 - 1\n"
                     "  else\n    a%d = a%d - 1\n  end\nend\nwhile a%d > 100 do\n  a%d = a%d / 2\nend\nend\n",
                     i, i, i, i, i, i, i, i, i, i, i, i, i, i, i, i, i);
        } else {
            // The same text is both languages' (OVScript and Python).
            snprintf(buf, sizeof(buf),
                     "%sa%d = %d + 2 * 3\n%ss%d = \"text %d\"\n%sl%d = [1, 2.5, \"x\", a%d]\n"
                     "for j%d in range(10):\n    if j%d %% 2 == 0:\n        a%d += j%d * 3 - 1\n"
                     "    else:\n        a%d -= 1\nwhile a%d > 100:\n    a%d = a%d / 2\n",
                     lang == "ovscript" ? "var " : "", i, i, lang == "ovscript" ? "var " : "", i, i,
                     lang == "ovscript" ? "var " : "", i, i, i, i, i, i, i, i, i, i);
        }
        out += buf;
    }
    return out;
}

const String& parse_bench_source() {
    static const String source = [] {
        parse_bench_setup();
        String s;
        const std::string text = parse_bench_script("ovscript");
        s.parse_utf8(text.c_str(), int(text.size()));
        return s;
    }();
    return source;
}

const Vector<uint8_t>& parse_bench_stream() {
    static const Vector<uint8_t> stream = OVScriptTokenizerBuffer::parse_code_string(parse_bench_source());
    return stream;
}

void parse_bench_lines(benchmark::State& state) {
    state.counters["lines/s"] =
        benchmark::Counter(double(PARSE_BENCH_LINES) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OVScriptParseText(benchmark::State& state) {
    const String& source = parse_bench_source();
    for (auto _ : state) {
        OVScriptParser parser;
        if (parser.parse_function_body(source) != OK) {
            state.SkipWithError(parser.get_error().utf8().get_data());
            break;
        }
    }
    parse_bench_lines(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * source.length());
}
BENCHMARK(BM_OVScriptParseText)->Unit(benchmark::kMillisecond);

void BM_LuaLoadBuffer(benchmark::State& state) {
    const std::string source = parse_bench_script("lua");
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(L, source.data(), source.size(), "bench") != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        lua_pop(L, 1);
    }
    lua_close(L);
    parse_bench_lines(state);
}
BENCHMARK(BM_LuaLoadBuffer)->Unit(benchmark::kMillisecond);

// CPython's ast.parse of the same structure, timed inside the Python process
// (start-up excluded) and reported as this benchmark's manual time.
void BM_CPythonAstParse(benchmark::State& state) {
    ovscript_time_python_peer(state, parse_bench_script("python"), "ast, sys, time", "ast.parse(src)");
    parse_bench_lines(state);
}
BENCHMARK(BM_CPythonAstParse)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

template <class T>
int parse_bench_walk(T& p_tokenizer) {
    int count = 0;
    while (p_tokenizer.get_token() != OVScriptTokenizer::TK_EOF) {
        p_tokenizer.advance(1);
        count++;
    }
    return count;
}

void BM_OVScriptTokenizeText(benchmark::State& state) {
    const String& source = parse_bench_source();
    int64_t tokens = 0;
    for (auto _ : state) {
        OVScriptTokenizerText tk;
        tk.set_code(source);
        tokens += parse_bench_walk(tk);
    }
    state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OVScriptTokenizeText)->Unit(benchmark::kMillisecond);

void BM_OVScriptTokenizeBuffer(benchmark::State& state) {
    const Vector<uint8_t>& stream = parse_bench_stream();
    int64_t tokens = 0;
    for (auto _ : state) {
        OVScriptTokenizerBuffer tk;
        if (tk.set_code_buffer(stream) != OK) {
            state.SkipWithError("stream refused");
            break;
        }
        tokens += parse_bench_walk(tk);
    }
    state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OVScriptTokenizeBuffer)->Unit(benchmark::kMillisecond);

void BM_OVScriptParseBytecode(benchmark::State& state) {
    const Vector<uint8_t>& stream = parse_bench_stream();
    for (auto _ : state) {
        OVScriptParser parser;
        if (parser.parse_function_body_bytecode(stream) != OK) {
            state.SkipWithError(parser.get_error().utf8().get_data());
            break;
        }
    }
    parse_bench_lines(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_OVScriptParseBytecode)->Unit(benchmark::kMillisecond);

void BM_OVScriptWriteStream(benchmark::State& state) {
    const String& source = parse_bench_source();
    for (auto _ : state) benchmark::DoNotOptimize(OVScriptTokenizerBuffer::parse_code_string(source));
    // Source characters written per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * source.length());
}
BENCHMARK(BM_OVScriptWriteStream)->Unit(benchmark::kMillisecond);

} // namespace
