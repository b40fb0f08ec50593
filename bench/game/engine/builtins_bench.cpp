// Built-in calls: one call from a running handler into a value built-in
// and back, beside a direct call of the same built-in function; and the
// word built-ins over a 1 MiB text of 100,000 fields, beside a plain split
// of the same text.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "game/engine/session.h"
#include "game/engine/words.h"
#include "game/script/parser.h"
#include "game/script/utf16.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int kCallsPerRun = 1000;

std::unique_ptr<engine::Session> hub() {
    return engine::NewSession(nullptr, nullptr);
}

// A handler making kCallsPerRun calls of countprops; the loop's own cost
// is measured apart (BM_BuiltinLoopAlone) and is part of neither side.
void runLoop(benchmark::State& state, const std::string& body) {
    auto s = hub();
    auto parsed = script::Parse(orvik::test::ScriptTokens("code run()\n local n\n for i = 1 to " +
                                                          std::to_string(kCallsPerRun) + "\n" + body +
                                                          "\n endfor\n return n\nendcode\n"));
    auto inst = script::NewInstance("bench", parsed.script);
    for (auto _ : state) {
        script::RunResult r = s->Interp.Run(inst, "run", {}, nullptr, {});
        benchmark::DoNotOptimize(r.value.Number);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

void BM_BuiltinCallInterpreted(benchmark::State& state) {
    runLoop(state, "  n = countprops()");
}
BENCHMARK(BM_BuiltinCallInterpreted);

void BM_BuiltinLoopAlone(benchmark::State& state) {
    runLoop(state, "  n = 0");
}
BENCHMARK(BM_BuiltinLoopAlone);

// The peer: the registered built-in called directly, as the interpreter's
// call would after resolving it.
void BM_BuiltinCallDirect(benchmark::State& state) {
    auto s = hub();
    const script::Builtin* b = s->Interp.FindBuiltin("countprops");
    const std::vector<script::Value> args;
    script::Expr call;
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerRun; ++i) {
            script::Result r = (*b)(s->Interp, args, call, nullptr);
            benchmark::DoNotOptimize(r.value.Number);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_BuiltinCallDirect);

// 100,000 fields of 9 or 10 bytes and a comma each: 1 MiB.
const std::string& bigText() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < 100000; ++i) {
            if (i > 0) t += ',';
            t += "field" + std::to_string(10000 + i % 90000).substr(0, i % 2 ? 4 : 5);
        }
        return t;
    }();
    return text;
}

void BM_WordsFindLast(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::FindWord(bigText(), ",", 100000).Text.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigText().size()));
}
BENCHMARK(BM_WordsFindLast);

void BM_WordsPutLast(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::PutWord(bigText(), ",", 100000, "x").value.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigText().size()));
}
BENCHMARK(BM_WordsPutLast);

void BM_WordsLength(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(script::UTF16Length(bigText()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigText().size()));
}
BENCHMARK(BM_WordsLength);

// The peer: a plain split of the same text into string views.
void BM_WordsSplitPeer(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string_view> fields;
        std::string_view t = bigText();
        for (size_t from = 0;;) {
            const size_t at = t.find(',', from);
            fields.push_back(t.substr(from, at == std::string_view::npos ? at : at - from));
            if (at == std::string_view::npos) break;
            from = at + 1;
        }
        benchmark::DoNotOptimize(fields.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigText().size()));
}
BENCHMARK(BM_WordsSplitPeer);

} // namespace
