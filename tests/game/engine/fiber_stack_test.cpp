#include "game/engine/fiber.h"

#include "game/engine/executor.h"

#include <gtest/gtest.h>

#include "tests/game/engine/deep_script.h"
#include "tests/game/engine/scripts.h"

namespace engine {
namespace {

TEST(FiberStack, WorstCaseScriptFitsWithRoomToSpare) {
    const int nesting = test::DeepestAcceptedNesting();
    auto inst = test::Inst("deep", test::DeepestScript(nesting));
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
