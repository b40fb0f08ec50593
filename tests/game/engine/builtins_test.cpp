#include "game/engine/builtins.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/engine/fatal.h"
#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"

namespace engine {
namespace {

using script::Num;
using script::Str;
using script::Value;

// Calls a registered built-in the way the interpreter does.
Value call(Session& s, const std::string& name, std::vector<Value> args) {
    const script::Builtin* b = s.Interp.FindBuiltin(name);
    EXPECT_NE(b, nullptr) << name;
    script::Expr e;
    script::Result r = (*b)(s.Interp, args, e, nullptr);
    EXPECT_FALSE(r.err) << r.err.message();
    return r.value;
}

TEST(BuiltinArgs, PositionsCountFromOne) {
    const BuiltinArgs args = {Str(" 12abc"), Num(7), Str("abc")};
    struct Case {
        int64_t position;
        std::string text;
        double number;
    } cases[] = {
        {-1, "", -5}, {0, "", -5}, {1, " 12abc", 12}, {2, "7", 7}, {3, "abc", 0}, {4, "", -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strArg(args, c.position), c.text) << c.position;
        EXPECT_EQ(numArg(args, c.position, -5), c.number) << c.position;
    }
}

TEST(CoreBuiltins, Results) {
    auto s = NewSession(nullptr, nullptr);
    s->Random = [] { return 0.999; };
    EXPECT_EQ(call(*s, "random", {Num(6)}).Number, 6);
    EXPECT_EQ(call(*s, "random", {Num(0)}).Number, 1);
    EXPECT_EQ(call(*s, "random", {}).Number, 1);
    s->Random = [] { return 0.0; };
    EXPECT_EQ(call(*s, "random", {Num(6)}).Number, 1);

    EXPECT_EQ(call(*s, "sqrt", {Num(10)}).Number, 3);
    EXPECT_EQ(call(*s, "sqrt", {Num(-1)}).String(), "NaN");
    EXPECT_EQ(call(*s, "stringtonum", {Str("  -42x")}).Number, -42);
    EXPECT_EQ(call(*s, "stringtonum", {}).Number, 0);
    EXPECT_EQ(call(*s, "true", {Num(5)}).Number, 1);
    EXPECT_EQ(call(*s, "false", {}).Number, 0);

    struct Case {
        std::string text, part;
        double want;
    } cases[] = {
        {"Hello world", "WORLD", 7},   {"Hello world", "", 1}, {"Hello world", "moon", -1},
        {"\xF0\x9F\x98\x80x", "x", 3}, // a character outside the BMP counts two units
        {"t\xC3\x89", "\xC3\xA9", 2},  // both sides lower-cased beyond ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(*s, "substring", {Str(c.text), Str(c.part)}).Number, c.want)
            << c.text << "/" << c.part;
    }
}

TEST(BuiltinRegistry, AdaptorsAndDuplicates) {
    auto s = NewSession(nullptr, nullptr);
    builtinContext c{s.get()};
    c.r("failing_action", c.action([](const BuiltinArgs&, script::Frame*) { return vk::Error::New("no"); }));
    const script::Builtin* b = s->Interp.FindBuiltin("failing_action");
    script::Expr e;
    script::Result r = (*b)(s->Interp, {}, e, nullptr);
    EXPECT_EQ(r.value.Number, 0);
    EXPECT_EQ(r.err.message(), "no");

    // A duplicate registration stops the making of the hub.
    vk::Error err =
        CatchFatal([&] { c.r("RANDOM", c.v([](const BuiltinArgs&, script::Frame*) { return Num(1); })); });
    EXPECT_EQ(err.message(), "internal error: builtin registered twice: random");
}

TEST(BuiltinRegistry, WaitingSupport) {
    auto s = NewSession(nullptr, nullptr);
    builtinContext c{s.get()};
    // Without real frames nothing waits, even outside a task.
    EXPECT_FALSE(c.yieldFrame());
    s->HasRealFrames = true;
    EXPECT_EQ(c.yieldFrame().message(), "waiting builtin called outside a game task");
    EXPECT_EQ(c.task().err.message(), "waiting builtin called outside a game task");

    int passes = 0;
    s->Exec.Start("waiter", [&](Task&) {
        for (; passes < 3; ++passes) {
            if (vk::Error err = c.yieldFrame()) return err;
        }
        return vk::Error();
    });
    s->Pump(true, 0, 0);
    EXPECT_EQ(passes, 0);
    s->Pump(false, 0, 0); // no new frame: still waiting
    EXPECT_EQ(passes, 0);
    s->Pump(true, 0, 0);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(s->RealYieldSeq, 2u);
}

TEST(BuiltinRegistry, LogGoesToTheBoundSetFirst) {
    auto s = NewSession(nullptr, nullptr);
    test::LogLines dispatch_log;
    s->Dispatch.Log = dispatch_log.sink();
    builtinContext c{s.get()};
    c.log("one");
    EXPECT_EQ(dispatch_log.lines, (std::vector<std::string>{"one"}));
}

} // namespace
} // namespace engine
