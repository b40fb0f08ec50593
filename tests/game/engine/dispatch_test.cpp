#include "game/engine/dispatch.h"

#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/script_assembler.h"

namespace engine {
namespace {

using test::Inst;

struct Binding : ScriptBinding {
    std::map<std::string, InstanceRef> by_name;
    InstanceRef main;
    InstanceRef FindInstance(const std::string& name) override {
        auto it = by_name.find(name);
        return it == by_name.end() ? nullptr : it->second;
    }
    InstanceRef MainScript() override { return main; }
};

// A hub whose scripts report through note(...) into `notes`.
struct DispatchHub {
    std::unique_ptr<Session> s = NewSession(nullptr, nullptr);
    ScriptDispatch& d = s->Dispatch;
    std::vector<std::string> notes;
    test::LogLines log;
    DispatchHub() {
        d.Log = log.sink();
        s->Interp.Register("note", [this](script::Interpreter&, const std::vector<script::Value>& args,
                                          const script::Expr&, script::Frame*) {
            std::string line;
            for (const auto& a : args) line += (line.empty() ? "" : " ") + a.String();
            notes.push_back(line);
            return script::Result{};
        });
    }
    script::Result send(const std::string& cmd, const std::string& target, const std::string& event) {
        return d.SendEvent(cmd, target, event, "caller", {}, nullptr);
    }
};

TEST(Dispatch, PropWithoutOwnScriptReachesItsGroupScript) {
    DispatchHub h;
    h.d.PropScripts.Set("lamps", Inst("lamps", "code mousedown()\n note(me, target)\nendcode"));
    h.d.LiveProp = [](const std::string& name) -> std::optional<PropLink> {
        if (name == "lamp1") return PropLink{"Lamps", "room.shp"};
        return std::nullopt;
    };
    EXPECT_FALSE(h.send("sendtoprop", "Lamp1", "mousedown").err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"Lamp1 Lamp1"}));
}

TEST(Dispatch, UntakenEventBubblesToParentStageAndBoot) {
    DispatchHub h;
    auto shop = Inst("room.shp", "code mousedown()\n note(\"shop\", me)\n passcode\nendcode");
    h.d.PropScripts.Set("lamp", Inst("lamp", "code other()\nendcode", shop));
    h.d.StageScript = Inst("main.stg", "code mousedown()\n note(\"stage\")\n passcode\nendcode");
    h.d.BootScripts = {Inst("boot1", "code mousedown()\n note(\"boot\")\nendcode")};
    EXPECT_FALSE(h.send("sendtoprop", "lamp", "mousedown").err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"shop lamp", "stage", "boot"}));

    // A prop send made from inside a handler of the same event does not
    // fall back to the boot library again.
    h.notes.clear();
    h.d.StageScript = nullptr;
    h.d.BootScripts = {
        Inst("boot1", "code mousedown()\n note(\"boot\")\n sendtoprop(\"lamp\", mousedown())\nendcode")};
    h.d.PropScripts.Set("lamp", Inst("lamp", "code other()\nendcode"));
    EXPECT_FALSE(h.send("sendtoprop", "lamp", "mousedown").err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"boot"}));
}

TEST(Dispatch, KeyEventGoesToEveryHandlerUntilConsumed) {
    DispatchHub h;
    auto binding = std::make_shared<Binding>();
    binding->by_name["hall"] = Inst("hall", "code keydown(k)\n note(\"scene\", k)\nendcode");
    binding->main = Inst("set", "code keydown(k)\n note(\"set\")\nendcode");
    h.d.Binding = binding;
    h.d.BootScripts = {Inst("boot1", "code keydown(k)\n note(\"boot1\")\nendcode"),
                       Inst("boot2", "code keydown(k)\n note(\"boot2\")\n exitcode\nendcode"),
                       Inst("boot3", "code keydown(k)\n note(\"boot3\")\nendcode")};
    EXPECT_FALSE(h.d.SendEvent("sendtoscene", "hall", "keydown", "me", {script::Str("x")}, nullptr).err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"scene x", "set", "boot1", "boot2"}));
}

TEST(Dispatch, SendFormsPickTheirDefaultTargets) {
    DispatchHub h;
    h.d.BootScripts = {Inst("boot1", "code other()\nendcode"),
                       Inst("boot2", "code hello()\n note(me)\nendcode")};
    auto caller = Inst("caller", "code go()\n sendtoboot(hello())\n sendtostage(hello())\nendcode");
    // sendtoboot finds the first boot script with the handler; sendtostage
    // with no stage open names "main.stg" and falls back to the boot library.
    auto r = h.s->Interp.Run(caller, "go", {}, nullptr, {"caller", ""});
    EXPECT_FALSE(r.err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"boot2", "boot2"}));

    h.notes.clear();
    h.d.StageScript = Inst("Studio.stg", "code hello()\n note(\"stage\")\nendcode");
    h.s->Interp.Run(caller, "go", {}, nullptr, {"caller", ""});
    EXPECT_EQ(h.notes, (std::vector<std::string>{"boot2", "stage"}));

    // With the fallback suppressed and no stage, nothing is there to take it.
    h.notes.clear();
    h.d.StageScript = nullptr;
    h.d.SuppressStageBootFallback = true;
    h.s->Interp.Run(Inst("c", "code go()\n sendtostage(hello())\nendcode"), "go", {}, nullptr, {});
    EXPECT_TRUE(h.notes.empty());
    EXPECT_EQ(h.log.lines.back(), "sendtostage(\"main.stg\", hello(..)): target not loaded");
}

TEST(Dispatch, MissingTargetsAndHandlers) {
    DispatchHub h;
    // Nothing resolves and nothing joins: logged, zero value.
    auto r = h.send("sendtoprop", "ghost", "mousedown");
    EXPECT_FALSE(r.err);
    EXPECT_EQ(r.value.Number, 0);
    EXPECT_EQ(h.log.lines,
              (std::vector<std::string>{"sendtoprop(\"ghost\", mousedown(..)): target not loaded"}));
    // A target that lacks the handler, with nothing to bubble to: silent.
    h.d.ShopMains.Set("inven.shp", Inst("inven.shp", "code openshop()\nendcode"));
    h.log.lines.clear();
    r = h.send("sendtoshop", "inven", "mousedown");
    EXPECT_FALSE(r.err);
    EXPECT_TRUE(h.log.lines.empty());

    // Send forms without an event call.
    h.s->Interp.Run(Inst("c", "code go()\n sendtoprop(\"lamp\")\n sendtopainting(\"a\", \"b\")\nendcode"),
                    "go", {}, nullptr, {});
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{"sendtoprop: no deferred call argument",
                                                     "sendtopainting: no deferred call argument"}));
}

TEST(Dispatch, GlobalLookupStripsShortScriptExtensions) {
    DispatchHub h;
    auto inven = Inst("inven.shp", "code x()\nendcode");
    auto odd = Inst("odd.longer", "code x()\nendcode");
    h.d.ShopMains.Set("inven.shp", inven);
    h.d.CastMains.Set("odd.longer", odd);
    h.d.BootScripts = {Inst("boot1", "code x()\nendcode")};
    EXPECT_EQ(h.d.FindGlobalInstance("INVEN"), inven);
    EXPECT_EQ(h.d.FindGlobalInstance("inven.prp"), inven);
    EXPECT_EQ(h.d.FindGlobalInstance("odd"), nullptr);
    EXPECT_EQ(h.d.FindGlobalInstance("Boot"), h.d.BootScripts[0]);

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a.shp", "a"},     {"a.b1", "a"}, {"a.abcd", "a"}, {"a.abcde", "a.abcde"},
                 {"a.SHP", "a.SHP"}, {"a.", "a."},  {".shp", ""},    {"shp", "shp"}};
    for (const Case& c : cases) EXPECT_EQ(StripScriptExtension(c.in), c.out) << c.in;
}

TEST(Dispatch, RunGlobalPrefersTheStageScript) {
    DispatchHub h;
    h.d.StageScript = Inst("main.stg", "code boot()\n note(\"stage boot\")\nendcode");
    h.d.BootScripts = {Inst("boot1", "code boot()\n note(\"library boot\")\nendcode")};
    h.d.RefreshFallbacks();
    EXPECT_TRUE(h.d.HasGlobal("boot"));
    EXPECT_FALSE(h.d.RunGlobal("boot", {}).err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"stage boot"}));
    h.d.RunGlobal("calctime", {});
    EXPECT_EQ(h.log.lines.back(), "runGlobal: no handler calctime");
}

TEST(Dispatch, InstanceFromContainerBytes) {
    DispatchHub h;
    EXPECT_EQ(h.d.InstanceFrom({}, "empty"), nullptr);
    EXPECT_EQ(h.d.InstanceFrom(vk::Bytes::Copy(std::string_view("\x01\x02\x03")), "junk"), nullptr);
    EXPECT_TRUE(h.log.lines.empty()); // undecodable data is dropped silently
    auto good =
        h.d.InstanceFrom(vk::Bytes::Copy(orvik::test::AssembleScript("code hello()\nendcode")), "Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->Name, "Good");
    EXPECT_TRUE(HasHandler(good, "hello"));
    EXPECT_EQ(h.d.InstanceFrom(vk::Bytes::Copy(orvik::test::AssembleScript("code hello(\nendcode")), "Bad"),
              nullptr);
    ASSERT_EQ(h.log.lines.size(), 1u);
    EXPECT_EQ(h.log.lines[0].rfind("parse error in Bad: script token ", 0), 0u) << h.log.lines[0];
}

TEST(Dispatch, InterceptedClickIsSwallowed) {
    DispatchHub h;
    h.d.PropScripts.Set("lamp", Inst("lamp", "code mousedown()\n note(\"clicked\")\nendcode"));
    std::string asked;
    h.s->InterceptClick = [&](const std::string& target) {
        asked = target;
        return true;
    };
    h.s->Interp.Run(Inst("c", "code go()\n sendtoprop(\"lamp\", MouseDown())\nendcode"), "go", {}, nullptr,
                    {});
    EXPECT_EQ(asked, "lamp");
    EXPECT_TRUE(h.notes.empty());
}

} // namespace
} // namespace engine
