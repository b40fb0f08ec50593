// The script debugger's costs to scripts: the per-line hook of an
// interpreter while no debugger exists (one null test) against the same
// loop without it, and a breakpoint query on a table of 1,000 breakpoints
// against a std::map of std::set of std::string.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/script_debugger_local.h"
#include "core/string_name.h"

namespace {

void ensure_debugger_bench_names() {
    static bool done = [] {
        StringName::setup();
        return true;
    }();
    (void)done;
}

// --- The per-line hook ------------------------------------------------------------------------

// A small stack machine shaped like a script interpreter's loop: values
// are Variants and operators go through Variant::evaluate, as scripts'
// do; LINE marks the start of each source line and carries the hook.
enum DebuggerBenchOp : uint8_t {
    DEBUGGER_OP_LINE,
    DEBUGGER_OP_PUSH,
    DEBUGGER_OP_ADD,
    DEBUGGER_OP_MUL,
    DEBUGGER_OP_MOD,
    DEBUGGER_OP_LOOP,
    DEBUGGER_OP_END,
};

struct DebuggerBenchInstr {
    DebuggerBenchOp op;
    int32_t arg;
};

// sum = ((sum + 7) * 31 % 1000003) + 5, for a counter counting down from
// p_count: four lines per round.
std::vector<DebuggerBenchInstr> debugger_bench_program(int32_t p_count) {
    return {
        {DEBUGGER_OP_PUSH, p_count},                                                       // counter
        {DEBUGGER_OP_PUSH, 0},                                                             // sum
        {DEBUGGER_OP_LINE, 1}, {DEBUGGER_OP_PUSH, 7}, {DEBUGGER_OP_ADD, 0},                // sum += 7
        {DEBUGGER_OP_LINE, 2}, {DEBUGGER_OP_PUSH, 31}, {DEBUGGER_OP_MUL, 0},               // sum *= 31
        {DEBUGGER_OP_PUSH, 1000003}, {DEBUGGER_OP_MOD, 0},                                 // sum %= m
        {DEBUGGER_OP_LINE, 3}, {DEBUGGER_OP_PUSH, 5}, {DEBUGGER_OP_ADD, 0},                // sum += 5
        {DEBUGGER_OP_LINE, 4}, {DEBUGGER_OP_LOOP, 2},                                      // while --counter
        {DEBUGGER_OP_END, 0},
    };
}

// What a line does once a debugger exists, kept out of the loop so that
// the loop itself carries only the null test.
[[gnu::noinline, gnu::cold]] void debugger_bench_line_hook(ScriptDebugger* p_debugger, int p_line,
                                                           const StringName& p_source) {
    if (p_debugger->line_stops(p_line, p_source)) p_debugger->debug(nullptr, true, false);
    p_debugger->line_poll();
}

void debugger_bench_binary(Variant::Operator p_op, Variant* p_stack, int& r_sp) {
    r_sp--;
    bool valid = true;
    Variant result;
    Variant::evaluate(p_op, p_stack[r_sp - 1], p_stack[r_sp], result, valid);
    p_stack[r_sp - 1] = result;
}

template <bool kLineHook>
int64_t debugger_bench_run(const std::vector<DebuggerBenchInstr>& p_code, const StringName& p_source) {
    Variant stack[8];
    int sp = 0;
    size_t pc = 0;
    for (;;) {
        const DebuggerBenchInstr& in = p_code[pc++];
        switch (in.op) {
            case DEBUGGER_OP_LINE:
                if constexpr (kLineHook) {
                    if (ScriptDebugger* debugger = ScriptDebugger::singleton) [[unlikely]] {
                        debugger_bench_line_hook(debugger, in.arg, p_source);
                    }
                }
                break;
            case DEBUGGER_OP_PUSH: stack[sp++] = in.arg; break;
            case DEBUGGER_OP_ADD: debugger_bench_binary(Variant::OP_ADD, stack, sp); break;
            case DEBUGGER_OP_MUL: debugger_bench_binary(Variant::OP_MULTIPLY, stack, sp); break;
            case DEBUGGER_OP_MOD: debugger_bench_binary(Variant::OP_MODULE, stack, sp); break;
            case DEBUGGER_OP_LOOP: {
                // The counter sits under the sum.
                Variant& counter = stack[sp - 2];
                counter = int64_t(counter) - 1;
                if (counter.booleanize()) pc = size_t(in.arg);
                break;
            }
            case DEBUGGER_OP_END: return int64_t(stack[sp - 1]);
        }
    }
}

constexpr int32_t DEBUGGER_BENCH_ROUNDS = 4096;

template <bool kLineHook>
void run_line_loop(benchmark::State& state) {
    ensure_debugger_bench_names();
    const std::vector<DebuggerBenchInstr> code = debugger_bench_program(DEBUGGER_BENCH_ROUNDS);
    const StringName source("res://bench.toy");
    for (auto _ : state) {
        benchmark::DoNotOptimize(debugger_bench_run<kLineHook>(code, source));
    }
    state.SetItemsProcessed(state.iterations() * DEBUGGER_BENCH_ROUNDS * 4); // lines
}

// The peer: the same loop compiled without any hook.
void BM_Interpreter_lines_without_hook(benchmark::State& state) {
    run_line_loop<false>(state);
}

// No debugger exists: the hook is one null test per line (target: within 2 % of the peer).
void BM_Interpreter_lines_with_null_hook(benchmark::State& state) {
    run_line_loop<true>(state);
}

// For scale: a debugger exists with an empty breakpoint table.
void BM_Interpreter_lines_with_debugger(benchmark::State& state) {
    ScriptDebuggerLocal debugger;
    run_line_loop<true>(state);
}

BENCHMARK(BM_Interpreter_lines_without_hook);
BENCHMARK(BM_Interpreter_lines_with_null_hook);
BENCHMARK(BM_Interpreter_lines_with_debugger);

// --- Breakpoint queries -----------------------------------------------------------------------

constexpr int DEBUGGER_BENCH_BREAKPOINTS = 1000;
constexpr int DEBUGGER_BENCH_FILES = 64;
constexpr int DEBUGGER_BENCH_QUERIES = 4096;

struct DebuggerBenchBreak {
    int line;
    int file;
};

// 1,000 distinct breakpoints over 64 files and 2,000 lines, and queries of
// which about half hit: breakpoints themselves and random places.
struct DebuggerBenchTable {
    std::vector<std::string> files;
    std::vector<DebuggerBenchBreak> breakpoints;
    std::vector<DebuggerBenchBreak> queries;

    DebuggerBenchTable() {
        for (int i = 0; i < DEBUGGER_BENCH_FILES; i++) files.push_back("res://scripts/actor_" + std::to_string(i) + ".toy");
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t p_range) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % p_range);
        };
        std::set<std::pair<int, int>> seen;
        while (int(breakpoints.size()) < DEBUGGER_BENCH_BREAKPOINTS) {
            DebuggerBenchBreak b{next(2000) + 1, next(DEBUGGER_BENCH_FILES)};
            if (seen.insert({b.line, b.file}).second) breakpoints.push_back(b);
        }
        for (int i = 0; i < DEBUGGER_BENCH_QUERIES; i++) {
            queries.push_back(i % 2 ? breakpoints[size_t(next(DEBUGGER_BENCH_BREAKPOINTS))]
                                    : DebuggerBenchBreak{next(2000) + 1, next(DEBUGGER_BENCH_FILES)});
        }
    }
};

// An interpreter holds its function's source as an interned name.
void BM_Breakpoint_query_1000(benchmark::State& state) {
    ensure_debugger_bench_names();
    const DebuggerBenchTable table;
    std::vector<StringName> names;
    for (const std::string& file : table.files) names.push_back(StringName(String::utf8(file.c_str())));
    ScriptDebuggerLocal debugger;
    for (const DebuggerBenchBreak& b : table.breakpoints) debugger.insert_breakpoint(b.line, names[size_t(b.file)]);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const DebuggerBenchBreak& q = table.queries[i++ & (DEBUGGER_BENCH_QUERIES - 1)];
        hits += debugger.is_breakpoint(q.line, names[size_t(q.file)]);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

// The peer: the same table as standard containers keyed by text.
void BM_Breakpoint_query_1000_std_map(benchmark::State& state) {
    const DebuggerBenchTable table;
    std::map<int, std::set<std::string>> breakpoints;
    for (const DebuggerBenchBreak& b : table.breakpoints) breakpoints[b.line].insert(table.files[size_t(b.file)]);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const DebuggerBenchBreak& q = table.queries[i++ & (DEBUGGER_BENCH_QUERIES - 1)];
        const auto it = breakpoints.find(q.line);
        hits += it != breakpoints.end() && it->second.count(table.files[size_t(q.file)]) != 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Breakpoint_query_1000);
BENCHMARK(BM_Breakpoint_query_1000_std_map);

} // namespace
