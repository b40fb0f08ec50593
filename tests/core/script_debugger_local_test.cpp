// Transcripts of the console debugger: lines typed in, standard output
// compared byte for byte.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/script_debugger_local.h"
#include "tests/core/script_debugger_console.h"
#include "tests/core/string_text.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::console_output;
using orvik::test::ToyFrame;
using orvik::test::ToyLanguage;
using orvik::test::u8;

const std::string PROMPT = "debug> ";
// What the console prints when it finds the end of its input.
const std::string INPUT_ENDS = "debug> \n";

std::string frame_line(const char* p_marker, int p_frame, const char* p_where, const char* p_function) {
    return std::string(p_marker) + "Frame " + std::to_string(p_frame) + " - " + p_where + " in function '" +
           p_function + "'\n";
}

std::string header(int p_frame, const char* p_where, const char* p_function) {
    return "\nDebugger Break, Reason: 'Breakpoint'\n" + frame_line("*", p_frame, p_where, p_function) +
           "Enter \"help\" for assistance.\n";
}

const std::string HELP = "Built-In Debugger command list:\n\n"
                         "\tc,continue\t\t Continue execution.\n"
                         "\tbt,backtrace\t\t Show stack trace (frames).\n"
                         "\tfr,frame <frame>:\t Change current frame.\n"
                         "\tlv,locals\t\t Show local variables for current frame.\n"
                         "\tmv,members\t\t Show member variables for \"this\" in frame.\n"
                         "\tgv,globals\t\t Show global variables.\n"
                         "\tp,print <expr>\t\t Execute and print variable in expression.\n"
                         "\ts,step\t\t\t Step to next line.\n"
                         "\tn,next\t\t\t Next line.\n"
                         "\tfin,finish\t\t Step out of current frame.\n"
                         "\tbr,break [source:line]\t List all breakpoints or place a breakpoint.\n"
                         "\tdelete [source:line]:\t Delete one/all breakpoints.\n"
                         "\tset [key=value]:\t List all options, or set one.\n"
                         "\tq,quit\t\t\t Quit application.\n";

const std::string INVALID = "Error: Invalid command, enter \"help\" for assistance.\n";

// The output of a session: the header, then each command's answer after its
// prompt.
std::string session(const std::string& p_header, const std::vector<std::string>& p_answers) {
    std::string out = p_header;
    for (const std::string& answer : p_answers) out += PROMPT + answer;
    return out;
}

// A script stopped three calls deep: _ready (res://main.toy:3) called
// update (res://player.toy:11), which called clamp_speed
// (res://player.toy:20).
class ConsoleDebuggerTest : public orvik::test::VariantTestBase {
protected:
    ToyLanguage language;
    std::optional<ScriptDebuggerLocal> debugger;

    const std::string frame0 = frame_line("*", 0, "res://player.toy:20", "clamp_speed");
    const std::string frame1 = frame_line("*", 1, "res://player.toy:11", "update");
    const std::string frame2 = frame_line("*", 2, "res://main.toy:3", "_ready");
    const std::string top = header(0, "res://player.toy:20", "clamp_speed");

    void SetUp() override {
        VariantTestBase::SetUp();
        orvik::test::test_os();
        debugger.emplace();
        language.debug_error = "Breakpoint";
        language.globals = {{"difficulty", 2}};
        ToyFrame& ready = language.enter("res://main.toy", "_ready");
        ready.line = 3;
        ready.locals = {{"score", 10}};
        ready.members = {{"title", "Quay"}};
        ToyFrame& update = language.enter("res://player.toy", "update");
        update.line = 11;
        update.locals = {{"delta", 0.5}, {"note", "fast\nand loud"}};
        update.members = {{"speed", 2}};
        ToyFrame& clamp = language.enter("res://player.toy", "clamp_speed");
        clamp.line = 20;
        clamp.locals = {{"limit", 3}};
    }
    void TearDown() override { ScriptDebuggerLocal::scene_tree_quit = nullptr; }

    // One stop with p_lines typed; what the console printed.
    std::string stop(const std::vector<std::string>& p_lines) {
        return console_output(p_lines, [&] { debugger->debug(&language, true, false); });
    }
};

TEST_F(ConsoleDebuggerTest, HelpAndUnknownCommands) {
    // "backtrace" is named by the help text but is no command.
    EXPECT_EQ(stop({"help", "backtrace", "h", "cont", "x", "q!"}),
              session(top, {HELP, INVALID, HELP, INVALID, INVALID, INVALID, "\n"}));
}

TEST_F(ConsoleDebuggerTest, FramesAreListedAndChosenByNumber) {
    const std::string bt0 = frame0 + frame_line(" ", 1, "res://player.toy:11", "update") +
                            frame_line(" ", 2, "res://main.toy:3", "_ready");
    const std::string bt1 = frame_line(" ", 0, "res://player.toy:20", "clamp_speed") + frame1 +
                            frame_line(" ", 2, "res://main.toy:3", "_ready");
    const std::string bad = "Error: Invalid frame.\n";
    EXPECT_EQ(stop({"bt", "fr 1", "breakpoint", "fr", "fr 3", "fr -1", "bt", "fr x", "frame 2", "", "fr  1", "bt"}),
              session(top, {bt0, frame1, bt1, frame1, bad, bad, bt1,
                            frame0,                                      // no digits: frame 0
                            frame2,                                      // any line beginning with "fr"
                            header(2, "res://main.toy:3", "_ready"),     // the header of the current frame
                            frame0,                                      // an empty second word
                            bt0, "\n"}));
}

TEST_F(ConsoleDebuggerTest, VariablesPrintWithAndWithoutPrefix) {
    EXPECT_EQ(stop({"lv", "mv", "gv", "fr 1", "locals", "members", "set variable_prefix=>>", "lv", "globals",
                    "set variable_prefix=\\t|", "lv", "set"}),
              session(top, {"limit: 3\n", "", "difficulty: 2\n", frame1, "delta: 0.5\nnote: fast\nand loud\n",
                            "speed: 2\n", "", "delta:\n>>0.5\nnote:\n>>fast\n>>and loud\n", "difficulty:\n>>2\n", "",
                            "delta:\n\t|0.5\nnote:\n\t|fast\n\t|and loud\n", "\tvariable_prefix=\t|\n", "\n"}));
}

TEST_F(ConsoleDebuggerTest, SetRefusesBadFormsAndUnknownOptions) {
    const std::string format = "Error: Invalid set format. Use: set key=value\n";
    EXPECT_EQ(stop({"set", "set nope", "set colour=red", "set =x", "set  variable_prefix=y", "set variable_prefix",
                    "set variable_prefix=a=b c", "setx", "set"}),
              session(top, {"\tvariable_prefix=\n", format, "Error: Unknown option colour\n",
                            "Error: Unknown option \n", format, format, "", "\tvariable_prefix=a=b\n",
                            "\tvariable_prefix=a=b\n", "\n"}));
}

TEST_F(ConsoleDebuggerTest, PrintEvaluatesTheSecondWordInTheCurrentFrame) {
    EXPECT_EQ(stop({"p", "p limit", "print difficulty", "pwd", "p score", "fr 2", "p score", "p title now",
                    "p  score"}),
              session(top, {"Usage: print <expre>\n", "3\n", "2\n", "Usage: print <expre>\n",
                            "Unknown name 'score'\n", frame2, "10\n", "Quay\n", "Unknown name ''\n", "\n"}));
}

TEST_F(ConsoleDebuggerTest, BreakpointsAreAddedListedAndRemoved) {
    const std::string format = "Error: Invalid breakpoint format. Expected [source:line]\n";
    // Two sources at one line list once, under the first in the set's order.
    const StringName a("res://a.toy");
    const StringName b("b.toy");
    const std::string first = a < b ? "res://a.toy" : "b.toy";
    const std::string out = stop({"br", "br res://a.toy:12", "br b.toy:12", "break res://a.toy: 3 ", "br", "br nocolon",
                                  "br :5", "br  a.toy:1", "delete res://a.toy:99", "delete b.toy:12", "br", "delete",
                                  "br", "br x.toy:abc", "deletex y.toy:1"});
    EXPECT_EQ(out, session(top, {"No Breakpoints.\n", "Added breakpoint at res://a.toy:12\n",
                                 "Added breakpoint at b.toy:12\n",
                                 // The line is stripped first; the second word ends at the next space.
                                 "Added breakpoint at res://a.toy:0\n",
                                 "Breakpoint(s): 2\n\tres://a.toy:0\n\t" + first + ":12\n", format, "", format,
                                 "Removed breakpoint at res://a.toy:99\n", "Removed breakpoint at b.toy:12\n",
                                 "Breakpoint(s): 2\n\tres://a.toy:0\n\tres://a.toy:12\n", "", "No Breakpoints.\n",
                                 "Added breakpoint at x.toy:0\n", "Removed breakpoint at y.toy:1\n", "\n"}));
    EXPECT_TRUE(debugger->is_breakpoint(0, StringName("x.toy")));
    EXPECT_EQ(debugger->get_breakpoints().size(), 1);
}

TEST_F(ConsoleDebuggerTest, ResumingCommandsSetTheSteppingCounters) {
    struct Case {
        const char* command;
        int depth;
        int lines_left;
    };
    const Case cases[] = {
        {"c", 5, 7}, {"continue", 5, 7}, {"s", -1, 1}, {"step", -1, 1}, {"n", 0, 1}, {"next", 0, 1},
    };
    for (const Case& c : cases) {
        debugger->set_depth(5);
        debugger->set_lines_left(7);
        // The line after the command is never read: the command returns.
        EXPECT_EQ(stop({c.command, "help"}), session(top, {""})) << c.command;
        EXPECT_EQ(debugger->get_depth(), c.depth) << c.command;
        EXPECT_EQ(debugger->get_lines_left(), c.lines_left) << c.command;
    }
}

TEST_F(ConsoleDebuggerTest, EndOfInputResumesLikeContinue) {
    debugger->set_depth(5);
    debugger->set_lines_left(7);
    EXPECT_EQ(stop({"bt", ""}), session(top, {frame0 + frame_line(" ", 1, "res://player.toy:11", "update") +
                                                  frame_line(" ", 2, "res://main.toy:3", "_ready"),
                                              top, "\n"}));
    EXPECT_EQ(debugger->get_depth(), 5);
    EXPECT_EQ(debugger->get_lines_left(), 7);
    EXPECT_EQ(stop({}), session(top, {"\n"}));
}

int scene_tree_exit_code = 100;

TEST_F(ConsoleDebuggerTest, QuitAsksTheSceneTreeWhenThereIsOne) {
    ScriptDebuggerLocal::scene_tree_quit = [](int p_code) { scene_tree_exit_code = p_code; };
    debugger->insert_breakpoint(3, StringName("res://main.toy"));
    for (const char* command : {"q", "quit"}) {
        scene_tree_exit_code = 100;
        debugger->set_depth(0);
        debugger->set_lines_left(1);
        EXPECT_EQ(stop({command, "help"}), session(top, {""})) << command;
        EXPECT_EQ(scene_tree_exit_code, -1);
        EXPECT_TRUE(debugger->get_breakpoints().empty());
        EXPECT_EQ(debugger->get_depth(), -1);
        EXPECT_EQ(debugger->get_lines_left(), -1);
        EXPECT_FALSE(debugger->is_quit_requested());
    }
}

TEST_F(ConsoleDebuggerTest, QuitWithoutSceneTreeEndsTheFrameLoopAndKeepsAnEarlierExitCode) {
    OS* os = OS::get_singleton();
    const bool had_code = os->is_custom_exit_code();
    const int earlier = os->get_exit_code();
    stop({"q"});
    EXPECT_TRUE(debugger->is_quit_requested());
    EXPECT_TRUE(os->is_custom_exit_code());
    EXPECT_EQ(os->get_exit_code(), had_code ? earlier : 0);

    os->set_exit_code(3);
    debugger.emplace();
    stop({"quit"});
    EXPECT_TRUE(debugger->is_quit_requested());
    EXPECT_EQ(os->get_exit_code(), 3);
    os->set_exit_code(earlier);
}

TEST_F(ConsoleDebuggerTest, FinishInAStackOfOneFunctionStaysAtThePrompt) {
    for (ToyFrame& frame : language.stack) frame.function = "tick";
    const std::string tick = header(0, "res://player.toy:20", "tick");
    EXPECT_EQ(stop({"fin", "finish"}),
              session(tick, {"Error: Reached last frame.\n", "Error: Reached last frame.\n", "\n"}));
    // Nothing is pending: the next stop prompts.
    EXPECT_EQ(stop({}), session(tick, {"\n"}));
}

TEST_F(ConsoleDebuggerTest, FinishPassesStopsUntilTheCallerIsInnermost) {
    // The innermost frame counts whichever frame is current.
    EXPECT_EQ(stop({"fr 2", "fin"}), session(top, {frame2, ""}));
    EXPECT_EQ(debugger->get_depth(), 0);
    EXPECT_EQ(debugger->get_lines_left(), 1);

    debugger->set_depth(-1);
    debugger->set_lines_left(0);
    EXPECT_EQ(stop({"help"}), "");
    EXPECT_EQ(debugger->get_depth(), 0);
    EXPECT_EQ(debugger->get_lines_left(), 1);

    language.leave();
    EXPECT_EQ(stop({}), session(header(0, "res://player.toy:11", "update"), {"\n"}));
    language.enter("res://player.toy", "clamp_speed").line = 20;
    EXPECT_EQ(stop({}), session(top, {"\n"}));
}

TEST_F(ConsoleDebuggerTest, ErrorsPrintTheirDescriptionOrElseTheirText) {
    const std::string out = console_output({}, [&] {
        debugger->send_error("f", "res://a.toy", 4, "text", "description", ERR_HANDLER_SCRIPT, {});
        debugger->send_error("f", "res://a.toy", 4, "text", "", ERR_HANDLER_ERROR, {});
        debugger->send_message("ignored", Array());
    });
    EXPECT_EQ(out, "ERROR: 'description'\nERROR: 'text'\n");
}

// --- A toy game running under the console --------------------------------------------------

class ConsoleGameTest : public orvik::test::VariantTestBase {
protected:
    ToyLanguage language;
    std::optional<ScriptDebuggerLocal> debugger;

    void SetUp() override {
        VariantTestBase::SetUp();
        orvik::test::test_os();
        debugger.emplace();
    }
    std::string play(const std::vector<std::string>& p_lines) {
        return console_output(p_lines, [&] { orvik::test::run_toy_game(language); });
    }
};

TEST_F(ConsoleGameTest, PendingFinishPassesBreakpointsInOtherFunctions) {
    debugger->insert_breakpoint(20, StringName("res://player.toy"));
    debugger->insert_breakpoint(21, StringName("res://player.toy"));
    const std::string at20 = header(0, "res://player.toy:20", "clamp_speed");
    // Finish passes the breakpoint at 21 silently and stops in update at 11;
    // the next round stops at both breakpoints again.
    EXPECT_EQ(play({"fin", "c", "c"}), at20 + PROMPT + header(0, "res://player.toy:11", "update") + PROMPT + at20 +
                                           PROMPT + header(0, "res://player.toy:21", "clamp_speed") + INPUT_ENDS);
    EXPECT_EQ(language.stops, 5);
}

TEST_F(ConsoleGameTest, StepStopsAtTheNextLineThatRunsAndQuitStopsNothingMore) {
    debugger->insert_breakpoint(11, StringName("res://player.toy"));
    debugger->insert_breakpoint(4, StringName("res://main.toy"));
    EXPECT_EQ(play({"s", "s", "q"}), header(0, "res://player.toy:11", "update") + PROMPT +
                                         header(0, "res://player.toy:10", "update") + PROMPT +
                                         header(0, "res://player.toy:20", "clamp_speed") + PROMPT);
    EXPECT_EQ(language.stops, 3);
}

TEST_F(ConsoleGameTest, WithoutInputEveryStopResumesAndTheGameEnds) {
    debugger->insert_breakpoint(10, StringName("res://player.toy"));
    debugger->set_depth(-1);
    debugger->set_lines_left(1);
    const std::string out = play({});
    EXPECT_EQ(out, header(0, "res://main.toy:2", "_ready") + INPUT_ENDS + header(0, "res://player.toy:10", "update") +
                       INPUT_ENDS + header(0, "res://player.toy:10", "update") + INPUT_ENDS);
    EXPECT_TRUE(language.stack.empty());
}

} // namespace
