// Parsing (and the passes after it) of a generated 100,000-line script of
// classes: typed members and functions with calls on an engine class,
// against the same script without annotations, beside CPython's compile of
// the equal source in an outside process that times itself. Lua's peer
// figure is the luaL_loadbuffer benchmark of the function-body script.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/core_string_names.h"
#include "core/reference.h"
#include "core/string_name.h"
#include "core/variant_call.h"
#include "modules/ovscript/ovscript_parser.h"
#include "bench/modules/modules_bench_setup.h"
#include "bench/modules/ovscript/python_peer.h"

namespace {

// Ten lines per chunk; one inner class per chunk.
constexpr int CLASS_BENCH_CHUNKS = 10000;
constexpr int CLASS_BENCH_LINES = CLASS_BENCH_CHUNKS * 10;

void class_bench_setup() {
    static bool done = [] {
        modules_bench_core_types();
        Reference::initialize_class();
        return true;
    }();
    (void)done;
}

// "typed", "untyped" or "python": the same structure in each form.
std::string class_bench_script(const std::string& p_form) {
    const bool typed = p_form == "typed";
    const bool python = p_form == "python";
    std::string out;
    char buf[1024];
    for (int i = 0; i < CLASS_BENCH_CHUNKS; i++) {
        if (python) {
            snprintf(buf, sizeof(buf),
                     "class C%d(object):\n    count = 0\n    name = \"c%d\"\n    ref = None\n"
                     "    def step(self, by, scale):\n        total = self.count + by * scale\n"
                     "        if total > 100:\n            total = total // 2\n"
                     "        self.ref = object()\n        return total\n",
                     i, i);
        } else {
            snprintf(buf, sizeof(buf),
                     "class C%d:\n\tvar count%s = 0\n\tvar name%s = \"c%d\"\n\tvar ref%s\n"
                     "\tfunc step(by%s, scale%s)%s:\n\t\tvar total%s = count + by * scale\n"
                     "\t\tif total > 100:\n\t\t\ttotal = total / 2\n"
                     "\t\tref = Reference.new()\n\t\treturn total\n",
                     i, typed ? ": int" : "", typed ? ": String" : "", i, typed ? ": Reference" : "",
                     typed ? ": int" : "", typed ? ": int" : "", typed ? " -> int" : "", typed ? ": int" : "");
        }
        out += buf;
    }
    return out;
}

const String& class_bench_source(bool p_typed) {
    static const String typed = [] {
        class_bench_setup();
        const std::string text = class_bench_script("typed");
        String s;
        s.parse_utf8(text.c_str(), int(text.size()));
        return s;
    }();
    static const String untyped = [] {
        class_bench_setup();
        const std::string text = class_bench_script("untyped");
        String s;
        s.parse_utf8(text.c_str(), int(text.size()));
        return s;
    }();
    return p_typed ? typed : untyped;
}

void class_bench_parse(benchmark::State& state, bool p_typed) {
    const String& source = class_bench_source(p_typed);
    for (auto _ : state) {
        OVScriptParser parser;
        if (parser.parse(source) != OK) {
            state.SkipWithError(parser.get_error().utf8().get_data());
            break;
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(CLASS_BENCH_LINES) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OVScriptParseTypedClasses(benchmark::State& state) { class_bench_parse(state, true); }
BENCHMARK(BM_OVScriptParseTypedClasses)->Unit(benchmark::kMillisecond);

void BM_OVScriptParseUntypedClasses(benchmark::State& state) { class_bench_parse(state, false); }
BENCHMARK(BM_OVScriptParseUntypedClasses)->Unit(benchmark::kMillisecond);

// CPython's compile of the equal class source, timed inside the process.
void BM_CPythonCompileClasses(benchmark::State& state) {
    ovscript_time_python_peer(state, class_bench_script("python"), "sys, time", "compile(src, 'bench', 'exec')");
    state.counters["lines/s"] =
        benchmark::Counter(double(CLASS_BENCH_LINES) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CPythonCompileClasses)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
