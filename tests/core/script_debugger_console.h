#pragma once

// Driving the console debugger as a person at a terminal would: lines typed
// on standard input, what it prints on standard output captured. Shared by
// the console tests and the recorded terminal session.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/os/os.h"
#include "core/print_string.h"
#include "core/script_debugger_local.h"
#include "tests/core/os/test_os.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace orvik::test {

// Runs p_body with p_lines waiting on standard input (each with the line
// feed a terminal delivers, so that only the end of the list reads as the
// end of input) and returns everything printed on standard output.
inline std::string console_output(const std::vector<std::string>& p_lines, const std::function<void()>& p_body) {
    TestOS& os = test_os();
    os.stdin_lines.clear();
    for (const std::string& line : p_lines) os.stdin_lines.push_back(line + "\n");
    fflush(stdout);
    testing::internal::CaptureStdout();
    p_body();
    std::string out = testing::internal::GetCapturedStdout();
    os.stdin_lines.clear();
    return out;
}

// What a terminal shows of a session: the output with each typed line
// echoed behind the prompt that read it, TABs moved to the next column of
// eight, and no trailing spaces on a line (a terminal capture drops them).
inline std::string console_screen(const std::string& p_output, const std::vector<std::string>& p_lines) {
    const std::string prompt = "debug> ";
    std::string screen;
    size_t typed = 0;
    size_t at = 0;
    for (size_t found; (found = p_output.find(prompt, at)) != std::string::npos; at = found + prompt.size()) {
        screen += p_output.substr(at, found + prompt.size() - at);
        if (typed < p_lines.size()) screen += p_lines[typed++] + "\n";
    }
    screen += p_output.substr(at);
    std::string trimmed;
    size_t line_start = 0;
    while (line_start < screen.size()) {
        size_t end = screen.find('\n', line_start);
        if (end == std::string::npos) end = screen.size();
        std::string line;
        for (char c : screen.substr(line_start, end - line_start)) {
            if (c != '\t') {
                line += c;
                continue;
            }
            do line += ' ';
            while (line.size() % 8 != 0);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        trimmed += line + (end < screen.size() ? "\n" : "");
        line_start = end + 1;
    }
    return trimmed;
}

// A small toy game: _ready of res://main.toy calls update of
// res://player.toy twice, and update calls clamp_speed. Locals appear as
// the lines that make them have run.
inline void run_toy_game(ToyLanguage& p_language) {
    p_language.globals = {{"difficulty", 2}, {"level_name", "Harbour"}};
    p_language.enter("res://main.toy", "_ready").members = {{"title", "Quay"}};
    p_language.run_line(2);
    p_language.stack.back().locals = {{"score", 10}};
    p_language.run_line(3);
    for (int round = 0; round < 2; round++) {
        ToyFrame& update = p_language.enter("res://player.toy", "update");
        update.locals = {{"delta", 0.5}};
        update.members = {{"speed", 2}, {"note", "fast\nand loud"}};
        p_language.run_line(10);
        p_language.enter("res://player.toy", "clamp_speed").locals = {{"limit", 3}};
        p_language.run_line(20);
        p_language.run_line(21);
        p_language.leave();
        p_language.run_line(11);
        p_language.leave();
    }
    p_language.run_line(4);
    p_language.leave();
}

// The commands of the recorded session with the toy game, stopped first by
// a breakpoint at res://player.toy:11.
inline const std::vector<std::string>& toy_session_commands() {
    static const std::vector<std::string> commands = {
        "help", "bt", "fr 1", "lv", "set variable_prefix=>>", "mv", "set", "p delta", "br res://main.toy:4",
        "br", "s", "bt", "n", "fin", "delete res://player.toy:11", "c", "gv", "frob", "q",
    };
    return commands;
}

// Runs the toy game under a fresh console debugger, with the session's
// breakpoint, between two marker lines.
inline void run_toy_session() {
    ToyLanguage language;
    ScriptDebuggerLocal debugger;
    debugger.insert_breakpoint(11, StringName("res://player.toy"));
    print_line("== toy game starts ==");
    run_toy_game(language);
    print_line("== toy game ends ==");
}

} // namespace orvik::test
