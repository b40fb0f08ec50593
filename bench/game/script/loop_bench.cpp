// A 100,000-pass counting loop in the game's script language beside the
// same loop in Lua 5.4, in one binary so the ratio comes from one run.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>
#include <string>

#include "game/script/interpreter.h"
#include "game/script/parser.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int kPasses = 100000;

const char* const kWhileScript = "code count()\n"
                                 " local i, n\n"
                                 " while i < 100000\n"
                                 "  i = i + 1\n"
                                 "  n = n + 2\n"
                                 " endwhile\n"
                                 " return n\n"
                                 "endcode\n";

const char* const kForScript = "code count()\n"
                               " for i = 1 to 100000\n"
                               "  n = n + 2\n"
                               " endfor\n"
                               " return n\n"
                               "endcode\n";

void RunScript(benchmark::State& state, const char* source) {
    auto parsed = script::Parse(orvik::test::ScriptTokens(source));
    if (parsed.err) {
        state.SkipWithError(parsed.err.message().c_str());
        return;
    }
    script::Interpreter in;
    auto inst = script::NewInstance("bench", parsed.script);
    for (auto _ : state) {
        script::RunResult r = in.Run(inst, "count", {}, nullptr, {});
        if (r.err || r.value.Number != 2.0 * kPasses) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(r.value.Number);
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
}

void RunLua(benchmark::State& state, const char* source) {
    lua_State* L = luaL_newstate();
    if (luaL_dostring(L, source) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    for (auto _ : state) {
        lua_getglobal(L, "count");
        lua_call(L, 0, 1);
        if (lua_tonumber(L, -1) != 2.0 * kPasses) state.SkipWithError("wrong result");
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
    lua_close(L);
}

void BM_ScriptWhileLoop(benchmark::State& state) {
    RunScript(state, kWhileScript);
}
void BM_LuaWhileLoop(benchmark::State& state) {
    RunLua(state,
           "function count() local i, n = 0, 0 while i < 100000 do i = i + 1; n = n + 2 end return n end");
}
void BM_ScriptForLoop(benchmark::State& state) {
    RunScript(state, kForScript);
}
void BM_LuaForLoop(benchmark::State& state) {
    RunLua(state, "function count() local n = 0 for i = 1, 100000 do n = n + 2 end return n end");
}

BENCHMARK(BM_ScriptWhileLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaWhileLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptForLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaForLoop)->Unit(benchmark::kMicrosecond);

} // namespace
