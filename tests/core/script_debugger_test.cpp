#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/script_debugger_local.h"
#include "tests/core/script_debugger_console.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ToyLanguage;
using orvik::test::u8;

class ScriptDebuggerTest : public orvik::test::VariantTestBase {};

// The table as text, "line:source,source;..." with each line's sources in
// the table's own order; also checks that every set keeps the identity
// order of interned names and that no line holds an empty set.
std::string breakpoint_table(const ScriptDebugger& p_debugger) {
    std::string text;
    const ScriptDebugger::BreakpointTable& table = p_debugger.get_breakpoints();
    for (const ScriptDebugger::BreakpointTable::Element* E = table.front(); E; E = E->next()) {
        EXPECT_FALSE(E->value().empty()) << "line " << E->key();
        if (!text.empty()) text += ";";
        text += std::to_string(E->key()) + ":";
        const StringName* previous = nullptr;
        for (const Set<StringName>::Element* S = E->value().front(); S; S = S->next()) {
            if (previous) {
                EXPECT_TRUE(*previous < S->get()) << "line " << E->key();
                text += ",";
            }
            text += u8(String(S->get()));
            previous = &S->get();
        }
    }
    return text;
}

TEST_F(ScriptDebuggerTest, BreakpointTableKeepsOneSetPerLineAndDropsEmptyLines) {
    enum Op { INSERT, REMOVE, CLEAR };
    struct Step {
        Op op;
        int line;
        const char* source;
        const char* table; // the whole table afterwards
    };
    const StringName a("res://a.toy");
    const StringName b("b.toy");
    // Two sources at one line list in the identity order of their names.
    const std::string ab = a < b ? "res://a.toy,b.toy" : "b.toy,res://a.toy";
    const std::vector<Step> steps = {
        {INSERT, 12, "res://a.toy", "12:res://a.toy"},
        {INSERT, 12, "res://a.toy", "12:res://a.toy"}, // a second insert changes nothing
        {REMOVE, 12, "res://a.toy", ""},               // one removal takes it away
        {REMOVE, 12, "res://a.toy", ""},               // a line without entry
        {INSERT, 3, "b.toy", "3:b.toy"},
        {INSERT, 3, "res://a.toy", nullptr},           // both sources: checked against ab below
        {REMOVE, 3, "missing.toy", nullptr},           // a source the line lacks
        {REMOVE, 3, "b.toy", "3:res://a.toy"},         // the line stays for the other source
        {INSERT, -4, "b.toy", "-4:b.toy;3:res://a.toy"},
        {CLEAR, 0, "", ""},
    };
    ScriptDebuggerLocal debugger;
    for (size_t i = 0; i < steps.size(); i++) {
        const Step& step = steps[i];
        // Names made afresh from text: equal texts are the same interned name.
        const StringName source{String(step.source)};
        if (step.op == INSERT) debugger.insert_breakpoint(step.line, source);
        if (step.op == REMOVE) debugger.remove_breakpoint(step.line, source);
        if (step.op == CLEAR) debugger.clear_breakpoints();
        const std::string expected = step.table ? step.table : "3:" + ab;
        EXPECT_EQ(breakpoint_table(debugger), expected) << "step " << i;
        EXPECT_TRUE(debugger.get_breakpoints().validate()) << "step " << i;
    }
}

TEST_F(ScriptDebuggerTest, BreakpointQueriesMatchLineAndInternedSource) {
    ScriptDebuggerLocal debugger;
    debugger.insert_breakpoint(7, StringName("res://a.toy"));
    debugger.insert_breakpoint(7, StringName("res://b.toy"));
    debugger.remove_breakpoint(7, StringName("res://b.toy"));
    EXPECT_TRUE(debugger.is_breakpoint(7, StringName(String("res://") + "a.toy")));
    EXPECT_FALSE(debugger.is_breakpoint(7, StringName("res://b.toy")));
    EXPECT_TRUE(debugger.is_breakpoint_line(7));
    EXPECT_FALSE(debugger.is_breakpoint(8, StringName("res://a.toy")));
    EXPECT_FALSE(debugger.is_breakpoint_line(8));
    EXPECT_FALSE(debugger.is_breakpoint(7, StringName()));
}

TEST_F(ScriptDebuggerTest, TypedSourcesAreStoredExactlyAsTyped) {
    ScriptDebuggerLocal debugger;
    for (const char* path : {"res://scenes/a.toy", "", " spaced.toy ", "user://save:1", "noext", "C:\\x.toy"}) {
        EXPECT_EQ(u8(debugger.breakpoint_find_source(path)), path);
    }
}

TEST_F(ScriptDebuggerTest, NewestDebuggerIsTheSingletonUntilEitherIsDestroyed) {
    EXPECT_EQ(ScriptDebugger::get_singleton(), nullptr);
    {
        ScriptDebuggerLocal first;
        EXPECT_EQ(ScriptDebugger::singleton, &first);
        EXPECT_EQ(first.get_lines_left(), -1);
        EXPECT_EQ(first.get_depth(), -1);
        EXPECT_EQ(first.get_break_language(), nullptr);
        {
            ScriptDebuggerLocal second;
            EXPECT_EQ(ScriptDebugger::singleton, &second);
        }
        EXPECT_EQ(ScriptDebugger::singleton, nullptr);
        ScriptDebuggerLocal third;
        EXPECT_EQ(ScriptDebugger::singleton, &third);
    }
    EXPECT_EQ(ScriptDebugger::singleton, nullptr);
}

TEST_F(ScriptDebuggerTest, LineCountStopsWhenSteppingRunsOutOrABreakpointHolds) {
    struct Case {
        int depth;
        int lines_left;
        bool breakpoint;
        bool stops;
        int lines_left_after;
    };
    const Case cases[] = {
        {-1, -1, false, false, -1}, // no stepping: only breakpoints stop
        {-1, 1, false, true, 0},    // step, interrupt
        {0, 1, false, true, 0},     // next, finish
        {1, 1, false, false, 1},    // a line that is not counted
        {-1, 2, false, false, 1},
        {-1, 0, false, false, 0},   // after a stepping stop
        {-1, -1, true, true, -1},
        {1, 1, true, true, 1},
    };
    ScriptDebuggerLocal debugger;
    const StringName here("res://here.toy");
    for (const Case& c : cases) {
        debugger.clear_breakpoints();
        if (c.breakpoint) debugger.insert_breakpoint(5, here);
        debugger.set_depth(c.depth);
        debugger.set_lines_left(c.lines_left);
        EXPECT_EQ(debugger.line_stops(5, here), c.stops) << c.depth << "," << c.lines_left;
        EXPECT_EQ(debugger.get_lines_left(), c.lines_left_after) << c.depth << "," << c.lines_left;
        EXPECT_EQ(debugger.get_depth(), c.depth);
    }
}

ScriptDebugger* interrupted_debugger = nullptr;

void interrupt_debugger(int) {
    interrupted_debugger->set_depth(-1);
    interrupted_debugger->set_lines_left(1);
}

TEST_F(ScriptDebuggerTest, InterruptHandlerStopsTheNextLineThatRuns) {
    ScriptDebuggerLocal debugger;
    ToyLanguage language;
    language.enter("res://main.toy", "_ready");
    language.run_line(1);
    EXPECT_EQ(language.stops, 0);

    interrupted_debugger = &debugger;
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = interrupt_debugger;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &action, &previous), 0);
    raise(SIGINT);
    sigaction(SIGINT, &previous, nullptr);

    // The console finds its input ended and lets the script go on.
    const std::string out = orvik::test::console_output({}, [&] { language.run_line(2); });
    EXPECT_NE(out.find("*Frame 0 - res://main.toy:2 in function '_ready'"), std::string::npos) << out;
    EXPECT_EQ(language.stops, 1);
    EXPECT_EQ(u8(language.debug_error), "Breakpoint");
    EXPECT_EQ(debugger.get_lines_left(), 0);
    language.run_line(3);
    EXPECT_EQ(language.stops, 1);
}

TEST_F(ScriptDebuggerTest, MadeScriptRecordsItsLanguageOnlyWhileADebuggerExists) {
    orvik::test::ensure_toy_script_class();
    ToyLanguage language;
    Ref<Script> before(language.create_script());
    EXPECT_EQ(ScriptDebugger::get_singleton(), nullptr);

    ScriptDebuggerLocal debugger;
    EXPECT_EQ(debugger.get_break_language(), nullptr);
    Ref<Script> script(language.create_script());
    EXPECT_EQ(debugger.get_break_language(), &language);
    // Other notifications leave the record alone.
    debugger.set_break_language(nullptr);
    script->notification(12345);
    EXPECT_EQ(debugger.get_break_language(), nullptr);
}

} // namespace
