#include "game/engine/fiber.h"

#include "game/engine/executor.h"

#include <gtest/gtest.h>

#include "game/script/parser.h"
#include "tests/game/engine/scripts.h"

namespace engine {
namespace {

// The deepest script the runtime accepts: handlers nested as deep as the
// interpreter allows, each inside an expression nested as deep as the
// parser allows.
std::string deepest_script(int nesting) {
    std::string expr = "h(n - 1)";
    for (int i = 0; i < nesting; ++i) expr = "1 + (" + expr + ")";
    return "code h(n)\n if n > 0\n  return " + expr + "\n endif\n return 0\nendcode\n";
}

int deepest_accepted_nesting() {
    int lo = 1, hi = script::kMaxNesting;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (script::Parse(orvik::test::ScriptTokens(deepest_script(mid))).err) {
            hi = mid - 1;
        } else {
            lo = mid;
        }
    }
    return lo;
}

TEST(FiberStack, WorstCaseScriptFitsWithRoomToSpare) {
    const int nesting = deepest_accepted_nesting();
    auto inst = test::Inst("deep", deepest_script(nesting));
    script::Interpreter in;
    script::RunResult r;
    // Run on a generous stack to measure what the worst case needs.
    Fiber probe([&] { r = in.Run(inst, "h", {script::Num(script::kMaxCallDepth - 1)}, nullptr, {}); },
                size_t{256} << 20);
    probe.Resume();
    ASSERT_TRUE(probe.Finished());
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.value.Number, double(nesting) * (script::kMaxCallDepth - 1));
    const size_t used = probe.StackHighWater();
    RecordProperty("stack_bytes", std::to_string(used));
    EXPECT_LT(used, Fiber::kStackSize / 2) << "nesting " << nesting << " used " << used << " bytes";

    // And it runs as a real script task.
    Executor ex;
    ex.Start("deep", [&](Task&) {
        return in.Run(inst, "h", {script::Num(script::kMaxCallDepth - 1)}, nullptr, {}).err;
    });
    auto done = ex.Pump(false, 0, 0);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].Err.ok()) << done[0].Err.message();
}

} // namespace
} // namespace engine
