// The interpreter on the same small programs in three languages: ours, Lua
// 5.4 in this binary, and CPython in an outside process that times itself
// (reported as manual time). Compile time of a 10,000-line script is
// reported on its own.

#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>
#include <string>

#include "bench/modules/modules_bench_setup.h"
#include "bench/modules/ovscript/python_peer.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/register_types.h"

namespace {

void vm_bench_setup() {
    static bool done = [] {
        modules_bench_ovscript_language();
        return true;
    }();
    (void)done;
}

struct VmProgram {
    const char* name;
    const char* ov;     // a class whose run() does the work
    const char* lua;    // a chunk that does the work
    const char* python; // a module that does the work
};

const VmProgram vm_programs[] = {
    {"fib30",
     "func fib(n):\n\tif n < 2:\n\t\treturn n\n\treturn fib(n - 1) + fib(n - 2)\nfunc run():\n\treturn fib(30)\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(30)",
     "def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)\nfib(30)\n"},
    {"loop10m",
     "func run():\n\tvar s = 0\n\tfor i in range(10000000):\n\t\ts = (s + i * 3) % 1000003\n\treturn s\n",
     "local s = 0 for i = 0, 9999999 do s = (s + i * 3) % 1000003 end return s",
     "def run():\n    s = 0\n    for i in range(10000000):\n        s = (s + i * 3) % 1000003\n    return s\nrun()\n"},
    {"strings",
     "func run():\n\tvar total = 0\n\tfor i in range(100000):\n\t\tvar s = \"\"\n\t\tfor j in range(20):\n"
     "\t\t\ts += \"ab\"\n\t\ttotal += s.length()\n\treturn total\n",
     "local total = 0 for i = 1, 100000 do local s = '' for j = 1, 20 do s = s .. 'ab' end total = total + #s end "
     "return total",
     "def run():\n    total = 0\n    for i in range(100000):\n        s = ''\n        for j in range(20):\n"
     "            s += 'ab'\n        total += len(s)\n    return total\nrun()\n"},
    {"dictionary",
     "func run():\n\tvar d = {}\n\tvar s = 0\n\tfor i in range(1000000):\n\t\td[i % 1000] = i\n\t\ts += d[i % 1000]\n"
     "\treturn s\n",
     "local d = {} local s = 0 for i = 0, 999999 do d[i % 1000] = i s = s + d[i % 1000] end return s",
     "def run():\n    d = {}\n    s = 0\n    for i in range(1000000):\n        d[i % 1000] = i\n"
     "        s += d[i % 1000]\n    return s\nrun()\n"},
    {"method_calls",
     "class Counter:\n\tvar n = 0\n\tfunc add(x):\n\t\tn += x\n\t\treturn n\n"
     "func run():\n\tvar c = Counter.new()\n\tfor i in range(1000000):\n\t\tc.add(1)\n\treturn c.n\n",
     "local Counter = {} Counter.__index = Counter function Counter:add(x) self.n = self.n + x return self.n end "
     "local c = setmetatable({n = 0}, Counter) for i = 1, 1000000 do c:add(1) end return c.n",
     "class Counter:\n    def __init__(self):\n        self.n = 0\n    def add(self, x):\n        self.n += x\n"
     "        return self.n\ndef run():\n    c = Counter()\n    for i in range(1000000):\n        c.add(1)\n"
     "    return c.n\nrun()\n"},
    {"yield_resume",
     "func gen():\n\twhile true:\n\t\tyield()\nfunc run():\n\tvar st = gen()\n\tfor i in range(100000):\n"
     "\t\tst = st.resume()\n\treturn 0\n",
     "local co = coroutine.wrap(function() while true do coroutine.yield() end end) "
     "for i = 1, 100000 do co() end return 0",
     "def gen():\n    while True:\n        yield\ndef run():\n    g = gen()\n    for i in range(100000):\n"
     "        next(g)\n    return 0\nrun()\n"},
};

void BM_OVScriptRun(benchmark::State& state) {
    vm_bench_setup();
    const VmProgram& p = vm_programs[state.range(0)];
    state.SetLabel(p.name);
    Ref<OVScript> script = memnew(OVScript);
    script->set_source_code(p.ov);
    if (script->reload() != OK) {
        state.SkipWithError("the program does not compile");
        return;
    }
    Variant::CallError err;
    const Variant obj = script->_new(nullptr, 0, err);
    Object* o = obj;
    for (auto _ : state) {
        Variant r = o->call("run", nullptr, 0, err);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_OVScriptRun)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_LuaRun(benchmark::State& state) {
    const VmProgram& p = vm_programs[state.range(0)];
    state.SetLabel(p.name);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        if (luaL_dostring(L, p.lua) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        lua_settop(L, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_LuaRun)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_PythonRun(benchmark::State& state) {
    const VmProgram& p = vm_programs[state.range(0)];
    state.SetLabel(p.name);
    ovscript_time_python_peer(state, p.python, "sys, time", "exec(src)");
}
BENCHMARK(BM_PythonRun)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A generated script of 10,000 lines: 1,000 functions of ten lines.
void BM_OVScriptCompile10kLines(benchmark::State& state) {
    vm_bench_setup();
    std::string source;
    char buf[512];
    for (int i = 0; i < 1000; i++) {
        snprintf(buf, sizeof(buf),
                 "func f%d(a, b):\n\tvar s = a + b\n\tfor i in range(10):\n\t\ts += i * a\n\tif s > 100:\n"
                 "\t\ts = s / 2\n\telse:\n\t\ts = -s\n\tvar t = [s, a, {\"k\": b}]\n\treturn t\n",
                 i);
        source += buf;
    }
    const String text = String::utf8(source.c_str());
    for (auto _ : state) {
        OVScriptParser parser;
        parser.parse(text);
        Ref<OVScript> script = memnew(OVScript);
        OVScriptCompiler compiler;
        if (compiler.compile(&parser, script.ptr()) != OK) {
            state.SkipWithError("the script does not compile");
            break;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OVScriptCompile10kLines)->Unit(benchmark::kMillisecond);

} // namespace
