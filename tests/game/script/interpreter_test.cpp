#include "game/script/interpreter.h"

#include <cmath>
#include <gtest/gtest.h>

#include "game/script/parser.h"
#include "tests/support/script_assembler.h"

namespace {

using script::Num;
using script::Str;
using script::Value;

std::shared_ptr<const script::Script> ParseOrDie(const std::string& source) {
    auto r = script::Parse(orvik::test::ScriptTokens(source));
    EXPECT_FALSE(r.err) << r.err.message();
    return r.script;
}

// An interpreter with a few observing built-ins: note(v...) records its
// arguments as text, fail(msg) fails, event() gives the current event.
class Interp : public ::testing::Test {
protected:
    Interp() {
        Reg("note", [this](const std::vector<Value>& args) {
            std::string line;
            for (const Value& v : args) line += (line.empty() ? "" : " ") + v.String();
            notes.push_back(line);
            return script::Result{};
        });
        Reg("fail", [](const std::vector<Value>& args) {
            return script::Result{Value{}, vk::Error::New(args.empty() ? "failed" : args[0].String())};
        });
        Reg("event", [this](const std::vector<Value>&) {
            return script::Result{Num(double(in.CurrentEvent)), {}};
        });
    }

    void Reg(const std::string& name, std::function<script::Result(const std::vector<Value>&)> fn) {
        ASSERT_FALSE(in.Register(name, [fn](script::Interpreter&, const std::vector<Value>& args,
                                            const script::Expr&, script::Frame*) { return fn(args); }));
    }

    script::InstanceRef Load(const std::string& source, const std::string& name = "obj",
                             script::InstanceRef parent = nullptr) {
        return script::NewInstance(name, ParseOrDie(source), std::move(parent));
    }

    script::RunResult Run(const script::InstanceRef& inst, const std::string& handler,
                          std::vector<Value> args = {}) {
        return in.Run(inst, handler, std::move(args), nullptr, script::CallContext{"me1", "tgt1"});
    }

    // Runs handler "h" of a one-handler script; gives its result as text
    // or "error: " and the failure.
    std::string RunBody(const std::string& body) {
        auto r = Run(Load("code h()\n" + body + "\nendcode"), "h");
        return r.err ? "error: " + r.err.message() : r.value.String();
    }

    uint64_t live_probe() const { return in.LiveCount(probe_inst, "B") + in.LiveCount(probe_inst, "a"); }

    script::Interpreter in;
    std::vector<std::string> notes;
    const script::Instance* probe_inst = nullptr;
};

TEST_F(Interp, MissingHandlerPassesWithoutAnEvent) {
    auto inst = Load("code h()\n return event()\nendcode");
    auto missing = Run(inst, "nothing");
    EXPECT_TRUE(missing.passed);
    EXPECT_FALSE(missing.handled);
    EXPECT_FALSE(missing.err);
    EXPECT_EQ(Run(inst, "H").value.Number, 1) << "the miss handed out no event number";
    EXPECT_EQ(Run(inst, "h").value.Number, 2);
    EXPECT_EQ(in.CurrentEvent, 0u);
}

TEST_F(Interp, ParametersBindByPlace) {
    auto inst = Load("code h(a, B)\n note(a, b)\nendcode");
    Run(inst, "h", {Num(1)});
    Run(inst, "h", {Num(1), Str("two"), Num(3)});
    EXPECT_EQ(notes, (std::vector<std::string>{"1 0", "1 two"}));
}

TEST_F(Interp, RecursionStopsAtDepth64) {
    auto inst = Load("code Loop()\n n = n + 1\n loop()\nendcode", "spinner");
    in.Globals.Set("n", Num(0));
    auto r = Run(inst, "Loop");
    EXPECT_EQ(r.err.message(), "dispatch cycle: spinner.loop at depth 64");
    EXPECT_FALSE(r.handled);
    EXPECT_EQ(in.Globals.Get("n").Number, 64) << "depths 0 to 63 ran";
    EXPECT_EQ(in.LiveCount(inst.get(), "loop"), 0u);
}

TEST_F(Interp, ForLoops) {
    struct Case {
        const char* header;
        const char* want; // the passes' values, or the failure
    };
    const Case cases[] = {
        {"for i = 1 to 3", "1 2 3"},
        {"for i = 3 to 1", ""},
        {"for i = 3 to 1 step 0 - 1", "3 2 1"},
        {"for i = 0 to 7 step 3", "0 3 6"},
        {"for i = \"2x\" to \"3\"", "2 3"},
        {"for i = 1 to 2 step 0", "error: for loop with step 0"},
        // Only a loop that could never end fails; NaN and passed bounds run no pass.
        {"for i = 1 to 1 / 0", "error: for loop with non-finite bound"},
        {"for i = 3 to 0 - 1 / 0 step 0 - 1", "error: for loop with non-finite bound"},
        {"for i = 0 - 1 / 0 to 1", "error: for loop with non-finite bound"},
        {"for i = 1 / 0 to 1", ""},
        {"for i = 1 to 0 - 1 / 0", ""},
        {"for i = 0 / 0 to 1", ""},
        {"for i = 1 to 0 / 0", ""},
        {"for i = 1 to 2 step 0 / 0", ""},
        {"for i = 1 to 2 step 1 / 0", "1"},
        {"for i = 2 to 1 step 0 - 1 / 0", "2"},
    };
    for (const auto& c : cases) {
        std::string got = RunBody(std::string(c.header) + "\n s = s @ \" \" @ i\nendfor\nreturn s");
        if (got.rfind("error:", 0) != 0) got = got == "0" ? "" : got.substr(2); // drop "0 "
        EXPECT_EQ(got, c.want) << c.header;
    }
    // Beyond 2^53 a step of 1 no longer moves the counter.
    EXPECT_EQ(RunBody("big = 65536 * 65536 * 2097152\nfor i = big to big + 10\n n = n + 1\nendfor"),
              "error: for loop step too small for its counter");
    // The count of passes is fixed before the loop; the variable keeps the last pass.
    EXPECT_EQ(RunBody("for i = 1 to 3\n i = 10\n n = n + 1\nendfor\nreturn n @ \"/\" @ i"), "3/10");
    EXPECT_EQ(RunBody("for i = 1 to 3\nendfor\nreturn i"), "3");
}

TEST_F(Interp, WhileRunawayGuardFollowsRealFrameWaits) {
    uint64_t seq = 0;
    in.RealYieldSeq = [&seq] { return seq; };
    Reg("waitframe", [&seq](const std::vector<Value>&) {
        ++seq;
        return script::Result{};
    });
    EXPECT_EQ(RunBody("while 1\n n = n + 1\nendwhile"), "error: while loop runaway (100k iterations)");
    EXPECT_EQ(RunBody("while 1\n n = n + 1\n if n = 100001\n return n\n endif\nendwhile"), "100001")
        << "100001 passes run; the guard trips after the last";
    EXPECT_EQ(RunBody("while n < 250000\n n = n + 1\n waitframe()\nendwhile\nreturn n"), "250000");
    // A wait every so often restarts the count.
    EXPECT_EQ(RunBody("while n < 300000\n n = n + 1\n if n / 90000 * 90000 = n\n waitframe()\n endif\n"
                      "endwhile\nreturn n"),
              "300000");
}

TEST_F(Interp, SwitchSharesBodiesOfStackedCases) {
    const std::string sw = "switch v\n case 1\n case 2\n note(\"B\")\n case \"X\"\n note(\"x\")\n case 3\n"
                           "endswitch\nnote(\"end\")";
    auto inst = Load("code h(v)\n" + sw + "\nendcode");
    for (Value v : {Num(1), Num(2), Str("x"), Num(3), Num(4)}) Run(inst, "h", {v});
    EXPECT_EQ(notes, (std::vector<std::string>{"B", "end", "B", "end", "x", "end", "end", "end"}));
    notes.clear();
    EXPECT_EQ(RunBody("switch 1\n case fail(\"no\")\nendswitch"), "error: no");
    EXPECT_EQ(RunBody("switch 1\n case 1\n note(1)\n case fail(\"no\")\nendswitch\nreturn 5"), "5")
        << "cases after a match are not evaluated";
}

TEST_F(Interp, Operators) {
    struct Case {
        const char* expr;
        const char* want;
    };
    const Case cases[] = {
        {"\"10\" + \"5\"", "15"},
        {"\"10\" @ 5", "105"},
        {"\"abc\" < \"abd\"", "0"},
        {"\"abc\" = \"ABC\"", "1"},
        {"5 != \"5\"", "0"},
        {"7 / 2", "3"},
        {"(0 - 7) / 2", "-3"},
        {"1 / 0", "Infinity"},
        {"(0 - 1) / 0", "-Infinity"},
        {"0 / 0", "NaN"},
        {"2 * 3 - 10", "-4"},
        {"- \"4x\"", "-4"},
        {"not \"\"", "1"},
        {"not \"0\"", "0"},
        {"3 >= 3 & 2 <= 1", "0"},
        {"0 | \"a\"", "1"},
        {"\"a\" & \"\"", "0"},
        {"true @ false", "10"},
        {"me @ \"/\" @ target", "me1/tgt1"},
        {"0 & fail()", "0"},
        {"1 | fail()", "1"},
        {"1 & fail(\"right side ran\")", "error: right side ran"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunBody(std::string("return ") + c.expr), c.want) << c.expr;
}

TEST_F(Interp, VariablesLocalsHideGlobals) {
    in.Globals.Set("Score", Num(5));
    auto inst = Load("code h()\n score = score + 1\n local score\n score = 100\n note(score)\nendcode\n"
                     "code g()\n fresh = 1\n global made, Score\n made = 7\n dumpglobal unused\nendcode\n"
                     "code k()\n note(fresh, made, score)\n dumpglobal MADE\nendcode");
    Run(inst, "h");
    EXPECT_EQ(in.Globals.Get("score").Number, 6) << "an existing global is assigned";
    Run(inst, "g");
    Run(inst, "k");
    EXPECT_EQ(notes, (std::vector<std::string>{"100", "0 7 6"}));
    EXPECT_EQ(in.Globals.Keys(), (std::vector<std::string>{"score"}));
}

TEST_F(Interp, ExitcodeConsumesOnlyInTheDispatchedHandler) {
    auto inst = Load("code outer()\n inner()\nendcode\ncode inner()\n exitcode\nendcode\n"
                     "code direct()\n inner()\n exitcode\n note(\"not reached\")\nendcode\n"
                     "code pass()\n passcode()\nendcode\ncode give()\n return 4\nendcode");
    auto nested = Run(inst, "outer");
    EXPECT_TRUE(nested.handled);
    EXPECT_FALSE(nested.consumed);
    auto direct = Run(inst, "direct");
    EXPECT_TRUE(direct.consumed);
    EXPECT_FALSE(direct.passed);
    EXPECT_EQ(direct.value.Number, 0);
    auto passed = Run(inst, "pass");
    EXPECT_TRUE(passed.passed);
    EXPECT_TRUE(passed.handled);
    EXPECT_EQ(Run(inst, "give").value.Number, 4);
    EXPECT_TRUE(notes.empty());
}

TEST_F(Interp, FailuresEndEveryCallingHandler) {
    auto inst = Load("code a()\n b()\n note(\"after b\")\nendcode\ncode b()\n fail(\"broken\")\nendcode");
    auto r = Run(inst, "a");
    EXPECT_EQ(r.err.message(), "broken");
    EXPECT_FALSE(r.handled);
    EXPECT_FALSE(r.passed);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(in.CurrentEvent, 0u);
    EXPECT_EQ(in.LiveCount(inst.get(), "a"), 0u);
}

TEST_F(Interp, UnknownCallsAreReportedOnce) {
    std::vector<std::string> reported;
    in.OnUnknown = [&](const std::string& name, const std::vector<Value>& args) {
        reported.push_back(name + "/" + std::to_string(args.size()));
    };
    EXPECT_EQ(RunBody("return Nowhere(1, 2) + nowhere() + plugin(3)"), "0");
    EXPECT_EQ(RunBody("return NOWHERE()"), "0");
    EXPECT_EQ(reported, (std::vector<std::string>{"Nowhere/2", "plugin/1"}));
}

TEST_F(Interp, WatchedGlobalsReportRealChanges) {
    std::vector<std::string> changes;
    in.WatchGlobals["flag"] = true;
    in.OnGlobalChange = [&](const std::string& name, const Value& before, const Value& after) {
        changes.push_back(name + ":" + before.String() + "->" + after.String());
    };
    in.SetGlobal("Flag", Str("On"));
    in.SetGlobal("flag", Str("ON")); // equal ignoring case: no change
    in.SetGlobal("other", Num(1));   // not watched
    in.SetGlobal("flag", Num(5));
    in.SetGlobal("flag", Str("5")); // equal as text
    in.SetGlobal("FLAG", Str(""));
    in.Globals.Delete("flag");
    in.SetGlobal("flag", Str("")); // absent counts as the empty text
    RunBody("flag = 2");
    EXPECT_EQ(changes, (std::vector<std::string>{"flag:->On", "flag:ON->5", "flag:5->", "flag:->2"}));
}

TEST_F(Interp, AbandonStopsRunningHandlersBeforeTheirNextStatement) {
    Reg("abandon", [this](const std::vector<Value>&) {
        in.Abandon();
        return script::Result{};
    });
    auto inst =
        Load("code h()\n for i = 1 to 5\n note(i)\n if i = 2\n abandon()\n note(\"same pass\")\n endif\n"
             " endfor\n return 9\nendcode\ncode w()\n while 1\n abandon()\n endwhile\nendcode");
    auto r = Run(inst, "h");
    EXPECT_FALSE(r.err);
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.value.Number, 0);
    EXPECT_EQ(notes, (std::vector<std::string>{"1", "2"}));
    auto w = Run(inst, "w");
    EXPECT_TRUE(w.handled) << "a while loop stops before its next pass";
    EXPECT_EQ(Run(inst, "h").value.Number, 0) << "a new run after Abandon runs normally, until it abandons";
    EXPECT_EQ(notes.size(), 4u);
}

// Own handler, special form, built-in, ancestors, fallbacks, in that order.
TEST_F(Interp, CallTargetsInOrder) {
    Reg("both", [](const std::vector<Value>&) { return script::Result{Str("builtin"), {}}; });
    Reg("random", [](const std::vector<Value>&) { return script::Result{Str("builtin random"), {}}; });
    in.SetSpecialForm(
        "Special", [](script::Interpreter& self, const script::ExprList& args, script::Frame& f) {
            // Gets its arguments unevaluated.
            return script::Result{Str("special " + std::to_string(args.size()) + " " +
                                      self.Eval(args.empty() ? nullptr : args[0].get(), f).value.String()),
                                  {}};
        });
    auto grand =
        Load("code fromgrand()\n return \"grand\"\nendcode\ncode both()\n return \"grand both\"\nendcode",
             "grand");
    auto parent =
        Load("code fromparent()\n return \"parent \" @ me\nendcode\ncode fromgrand()\n return \"parent "
             "wins\"\nendcode",
             "parent", grand);
    auto fallback =
        Load("code fromfallback()\n return \"fallback\"\nendcode\ncode fromparent()\n return \"x\"\n"
             "endcode\ncode $random()\n return \"handler random\"\nendcode",
             "fb");
    in.SetFallbacks({fallback});
    auto child =
        Load("code h()\n return own() @ \"|\" @ special(1 + 1) @ \"|\" @ both() @ \"|\" @ "
             "fromparent() @ \"|\" @ fromgrand() @ \"|\" @ fromfallback() @ \"|\" @ random\nendcode\n"
             "code own()\n return \"own\"\nendcode\ncode special()\n return \"own special\"\nendcode",
             "child", parent);
    auto r = Run(child, "h");
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.value.String(), "own|own special|builtin|parent me1|parent wins|fallback|builtin random");

    auto plain = Load("code h()\n return special(1 + 1, fail()) @ \"|\" @ fromfallback() @ \"|\" @ "
                      "fromgrand()\nendcode",
                      "plain");
    EXPECT_EQ(Run(plain, "h").value.String(), "special 2 2|fallback|0");

    // The same call sites after the fallbacks change.
    in.SetFallbacks({});
    EXPECT_EQ(Run(plain, "h").value.String(), "special 2 2|0|0");
    in.SetFallbacks({grand});
    EXPECT_EQ(Run(plain, "h").value.String(), "special 2 2|0|grand");
}

TEST_F(Interp, OneScriptSharedByInstancesWithDifferentParents) {
    auto script_text = "code h()\n return who()\nendcode";
    auto shared = ParseOrDie(script_text);
    auto p1 = Load("code who()\n return \"one\"\nendcode", "p1");
    auto p2 = Load("code who()\n return \"two\"\nendcode", "p2");
    auto a = script::NewInstance("a", shared, p1);
    auto b = script::NewInstance("b", shared, p2);
    EXPECT_EQ(Run(a, "h").value.String(), "one");
    EXPECT_EQ(Run(b, "h").value.String(), "two");
    EXPECT_EQ(Run(a, "h").value.String(), "one");
}

// Names are resolved once per call site and reused while the tables they
// were found in keep their layout.
TEST_F(Interp, CachedLookupsFollowChangesToTheTables) {
    in.Globals.Set("a", Num(1));
    in.Globals.Set("b", Num(2));
    auto inst = Load("code h()\n for i = 1 to 3\n note(b, later())\n if i = 1\n dumpglobal a\n endif\n"
                     "  if i = 2\n local b\n b = \"mine\"\n endif\n endfor\nendcode");
    Run(inst, "h");
    Reg("later", [](const std::vector<Value>&) { return script::Result{Str("registered"), {}}; });
    Run(inst, "h");
    EXPECT_EQ(notes, (std::vector<std::string>{"2 0", "2 0", "mine 0", "2 registered", "2 registered",
                                               "mine registered"}));
}

TEST_F(Interp, ExpressionsEvaluateInAFrameWithoutInstance) {
    auto parsed = ParseOrDie("code h()\n return note(1) @ nowhere() @ x\nendcode");
    script::Frame frame;
    frame.Locals.Set("x", Str("!"));
    const script::Expr* e = parsed->Find("h")->Body[0].Value.get();
    script::Result r = in.Eval(e, frame);
    EXPECT_FALSE(r.err);
    EXPECT_EQ(r.value.String(), "00!");
    EXPECT_EQ(in.Eval(nullptr, frame).value.Number, 0);
}

TEST_F(Interp, RegisteringANameTwiceKeepsTheFirst) {
    vk::Error err = in.Register(
        "NOTE", [](script::Interpreter&, const std::vector<Value>&, const script::Expr&, script::Frame*) {
            return script::Result{Str("second"), {}};
        });
    EXPECT_EQ(err.message(), "builtin registered twice: note");
    RunBody("note(1)");
    EXPECT_EQ(notes, (std::vector<std::string>{"1"}));
}

// A cancelled task unwinds through the interpreter with a signal of its own.
TEST_F(Interp, UnwindingRestoresTheRunningState) {
    struct Unwind {};
    Reg("unwind", [](const std::vector<Value>&) -> script::Result { throw Unwind{}; });
    Reg("live", [this](const std::vector<Value>&) { return script::Result{Num(double(live_probe())), {}}; });
    auto inst = Load("code a()\n b()\nendcode\ncode b()\n note(live())\n unwind()\nendcode");
    probe_inst = inst.get();
    auto outer = Load("code top()\n return event()\nendcode");
    script::Frame* none = nullptr;
    EXPECT_THROW(in.Run(inst, "a", {}, none, {}), Unwind);
    EXPECT_EQ(notes, (std::vector<std::string>{"2"})) << "a and b were running";
    EXPECT_EQ(in.CurrentEvent, 0u);
    EXPECT_EQ(in.LiveCount(inst.get(), "a"), 0u);
    EXPECT_EQ(in.LiveCount(inst.get(), "b"), 0u);
    EXPECT_EQ(Run(outer, "top").value.Number, 3) << "event numbers are never reused";
}

TEST_F(Interp, ConcatenationIsBounded) {
    EXPECT_EQ(RunBody("x = \"ab\"\nwhile 1\n x = x @ x\nendwhile"), "error: text too long (33554432 bytes)");
}

TEST_F(Interp, StepLimitStopsEndlessScripts) {
    in.StepLimit = 1000;
    EXPECT_EQ(RunBody("for i = 1 to 4294967295\nendfor"), "error: step limit exceeded");
}

} // namespace
