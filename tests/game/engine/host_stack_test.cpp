// Handlers delivered on the host thread run on a script task's stack, so
// the deepest legal script cannot overflow the host's own stack.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/engine/fiber.h"
#include "game/engine/session.h"
#include "tests/game/engine/deep_script.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/script_assembler.h"
#include "tests/support/stage_writer.h"

namespace engine {
namespace {

// The deepest script with a handler "go" (and "openstage") that runs it to
// the full call depth and keeps the answer in the global "depth".
std::string DeepGo(int nesting) {
    const std::string go = "global depth\n depth = h(" + std::to_string(script::kMaxCallDepth - 2) + ")\n";
    return test::DeepestScript(nesting) + "code go()\n " + go + "endcode\ncode openstage()\n " + go +
           "endcode\n";
}

TEST(HostStack, DeepHandlersDeliveredOnTheHostThreadRunOnATaskStack) {
    ASSERT_EQ(Fiber::Current(), nullptr); // the test itself runs on the host's stack
    const int nesting = test::DeepestAcceptedNesting();
    const std::string source = DeepGo(nesting);
    // One call fewer than the limit: "go" is the outermost handler.
    const double want = double(nesting) * (script::kMaxCallDepth - 2);

    std::map<std::string, std::string> files;
    orvik::test::StageWriter stage;
    stage.mainScript(stage.add(orvik::test::AssembleScript(source))).flat({"Hall"});
    files["deep.stg"] = stage.build();

    const struct {
        const char* entry;
        std::function<void(Session&, const InstanceRef&)> deliver;
    } cases[] = {
        {"FireHandler", [](Session& s, const InstanceRef& deep) { s.FireHandler(deep, "go", "deep", ""); }},
        {"RunGlobal",
         [](Session& s, const InstanceRef& deep) {
             s.Dispatch.BootScripts = {deep};
             s.RefreshFallbacks();
             EXPECT_FALSE(s.Dispatch.RunGlobal("go", {}).err);
         }},
        {"stage opening",
         [](Session& s, const InstanceRef&) { EXPECT_TRUE(s.StageCtrl->OpenStageFile("deep.stg")); }},
    };
    for (const auto& c : cases) {
        auto s = NewSession(
            [&](const std::string& name) -> vk::Result<vk::Bytes> {
                auto it = files.find(name);
                if (it == files.end()) return {};
                return {vk::Bytes::Copy(it->second), {}};
            },
            nullptr);
        c.deliver(*s, test::Inst("deep", source));
        EXPECT_EQ(s->Interp.Globals.Get("depth").Num(), want) << c.entry;
        EXPECT_EQ(Fiber::Current(), nullptr) << c.entry;
    }
}

TEST(HostStack, RunOnTaskStackPassesExceptionsAndNestsInPlace) {
    bool ran = false;
    Fiber* outer = nullptr;
    RunOnTaskStack([&] {
        outer = Fiber::Current();
        // Already on a fiber: the nested body runs there.
        RunOnTaskStack([&] { ran = Fiber::Current() == outer; });
    });
    EXPECT_NE(outer, nullptr);
    EXPECT_TRUE(ran);
    EXPECT_THROW(RunOnTaskStack([] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(Fiber::Current(), nullptr);
}

} // namespace
} // namespace engine
