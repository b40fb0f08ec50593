// The console debugger's prompt loop and its commands.

#include "core/script_debugger_local.h"

#include "core/os/os.h"
#include "core/print_string.h"

ScriptDebuggerLocal::ScriptDebuggerLocal() {
    if (OS* os = OS::get_singleton()) last_report_usec = os->get_ticks_usec();
    options["variable_prefix"] = "";
}

void ScriptDebuggerLocal::send_error(const String&, const String&, int, const String& p_err, const String& p_descr,
                                     ErrorHandlerType, const Vector<ScriptLanguage::StackInfo>&) {
    print_line("ERROR: '" + (p_descr.empty() ? p_err : p_descr) + "'");
}

// --- Where the script stopped ---------------------------------------------------------------

String ScriptDebuggerLocal::frame_line(ScriptLanguage* p_language, int p_frame, const char* p_marker) const {
    return String(p_marker) + "Frame " + itos(p_frame) + " - " + p_language->debug_get_stack_level_source(p_frame) +
           ":" + itos(p_language->debug_get_stack_level_line(p_frame)) + " in function '" +
           p_language->debug_get_stack_level_function(p_frame) + "'";
}

void ScriptDebuggerLocal::print_break_header(const Break& p_break) const {
    print_line("\nDebugger Break, Reason: '" + p_break.language->debug_get_error() + "'");
    print_line(frame_line(p_break.language, p_break.frame, "*"));
    print_line("Enter \"help\" for assistance.");
}

void ScriptDebuggerLocal::debug(ScriptLanguage* p_script, bool, bool) {
    ERR_FAIL_NULL(p_script);
    if (!finish_target.empty()) {
        // A pending finish lets every stop pass until the innermost function
        // is the one it waits for, whatever caused the stop.
        if (p_script->debug_get_stack_level_function(0) != finish_target) {
            set_depth(0);
            set_lines_left(1);
            return;
        }
        finish_target = String();
    }

    OS* os = OS::get_singleton();
    ERR_FAIL_NULL_MSG(os, "The console debugger reads its commands through the OS object.");
    Break state;
    state.language = p_script;
    state.frame_count = p_script->debug_get_stack_level_count();
    print_break_header(state);
    for (;;) {
        os->print("debug> ");
        // A line read from the console keeps its line feed, so only the end
        // of input reads as nothing at all. Every further read would return
        // nothing again: the end of input resumes, as "continue" would.
        const String raw = os->get_stdin_string(true);
        if (raw.empty()) {
            os->print("\n");
            return;
        }
        if (run_command(state, raw.strip_edges())) return;
    }
}

// --- The command table ------------------------------------------------------------------------

bool ScriptDebuggerLocal::run_command(Break& p_break, const String& p_line) {
    // Single spaces separate the words; two in a row make an empty word.
    const Vector<String> words = p_line.split(" ");
    ScriptLanguage* language = p_break.language;
    const String prefix = options["variable_prefix"];

    if (p_line.empty()) {
        print_break_header(p_break);
    } else if (p_line == "c" || p_line == "continue") {
        return true;
    } else if (p_line == "bt" || p_line == "breakpoint") {
        for (int i = 0; i < p_break.frame_count; i++) {
            print_line(frame_line(language, i, i == p_break.frame ? "*" : " "));
        }
    } else if (p_line.begins_with("fr")) {
        command_frame(p_break, words);
    } else if (p_line.begins_with("set")) {
        command_set(words);
    } else if (p_line == "lv" || p_line == "locals") {
        List<String> names;
        List<Variant> values;
        language->debug_get_stack_level_locals(p_break.frame, &names, &values, -1, -1);
        print_variables(names, values, prefix);
    } else if (p_line == "gv" || p_line == "globals") {
        List<String> names;
        List<Variant> values;
        language->debug_get_globals(&names, &values, -1, -1);
        print_variables(names, values, prefix);
    } else if (p_line == "mv" || p_line == "members") {
        List<String> names;
        List<Variant> values;
        language->debug_get_stack_level_members(p_break.frame, &names, &values, -1, -1);
        print_variables(names, values, prefix);
    } else if (p_line.begins_with("p")) {
        command_print(p_break, words);
    } else if (p_line == "s" || p_line == "step") {
        set_depth(-1);
        set_lines_left(1);
        return true;
    } else if (p_line == "n" || p_line == "next") {
        set_depth(0);
        set_lines_left(1);
        return true;
    } else if (p_line == "fin" || p_line == "finish") {
        return command_finish(p_break);
    } else if (p_line.begins_with("br")) {
        command_break(p_line, words);
    } else if (p_line == "q" || p_line == "quit") {
        command_quit();
        return true;
    } else if (p_line.begins_with("delete")) {
        command_delete(p_line, words);
    } else if (p_line == "h" || p_line == "help") {
        print_help();
    } else {
        print_line("Error: Invalid command, enter \"help\" for assistance.");
    }
    return false;
}

void ScriptDebuggerLocal::command_frame(Break& p_break, const Vector<String>& p_words) {
    if (p_words.size() == 1) {
        print_line(frame_line(p_break.language, p_break.frame, "*"));
        return;
    }
    const int frame = p_words[1].to_int();
    if (frame < 0 || frame >= p_break.frame_count) {
        print_line("Error: Invalid frame.");
        return;
    }
    print_line(frame_line(p_break.language, frame, "*"));
    p_break.frame = frame;
}

void ScriptDebuggerLocal::command_set(const Vector<String>& p_words) {
    if (p_words.size() == 1) {
        for (const Map<String, String>::Element* E = options.front(); E; E = E->next()) {
            print_line("\t" + E->key() + "=" + E->value());
        }
        return;
    }
    const String& setting = p_words[1];
    const int equals = setting.find("=");
    if (equals == -1) {
        print_line("Error: Invalid set format. Use: set key=value");
        return;
    }
    const String name = setting.substr(0, equals);
    Map<String, String>::Element* E = options.find(name);
    if (!E) {
        print_line("Error: Unknown option " + name);
        return;
    }
    // A typed "\t" stands for a TAB, which a console line cannot carry.
    E->value() = setting.substr(equals + 1).replace("\\t", "\t");
}

void ScriptDebuggerLocal::command_print(const Break& p_break, const Vector<String>& p_words) {
    if (p_words.size() == 1) {
        print_line("Usage: print <expre>");
        return;
    }
    print_line(p_break.language->debug_parse_stack_level_expression(p_break.frame, p_words[1], -1, -1));
}

bool ScriptDebuggerLocal::command_finish(const Break& p_break) {
    ScriptLanguage* language = p_break.language;
    // The innermost frame counts, whichever frame is current.
    const String current = language->debug_get_stack_level_function(0);
    for (int i = 0; i < p_break.frame_count; i++) {
        finish_target = language->debug_get_stack_level_function(i);
        if (finish_target != current) {
            set_depth(0);
            set_lines_left(1);
            return true;
        }
    }
    print_line("Error: Reached last frame.");
    finish_target = String();
    return false;
}

Pair<String, int> ScriptDebuggerLocal::to_breakpoint(const String& p_line) {
    const String word = p_line.get_slicec(' ', 1);
    // The last colon: a source such as "res://a.ovs" keeps its own.
    const int colon = word.find_last(":");
    if (colon == -1) {
        print_line("Error: Invalid breakpoint format. Expected [source:line]");
        return Pair<String, int>(String(), 0);
    }
    const String source = breakpoint_find_source(word.substr(0, colon).strip_edges());
    return Pair<String, int>(source, word.substr(colon + 1).strip_edges().to_int());
}

void ScriptDebuggerLocal::command_break(const String& p_line, const Vector<String>& p_words) {
    if (p_words.size() == 1) {
        print_breakpoints();
        return;
    }
    const Pair<String, int> where = to_breakpoint(p_line);
    if (where.first.empty()) return;
    insert_breakpoint(where.second, StringName(where.first));
    print_line("Added breakpoint at " + where.first + ":" + itos(where.second));
}

void ScriptDebuggerLocal::command_delete(const String& p_line, const Vector<String>& p_words) {
    if (p_words.size() == 1) {
        clear_breakpoints();
        return;
    }
    const Pair<String, int> where = to_breakpoint(p_line);
    if (where.first.empty()) return;
    remove_breakpoint(where.second, StringName(where.first));
    print_line("Removed breakpoint at " + where.first + ":" + itos(where.second));
}

void ScriptDebuggerLocal::print_breakpoints() const {
    const BreakpointTable& table = get_breakpoints();
    if (table.empty()) {
        print_line("No Breakpoints.");
        return;
    }
    print_line("Breakpoint(s): " + itos(table.size()));
    // Only the first source of each line is listed.
    for (const BreakpointTable::Element* E = table.front(); E; E = E->next()) {
        print_line("\t" + String(E->value().front()->get()) + ":" + itos(E->key()));
    }
}

void ScriptDebuggerLocal::command_quit() {
    clear_breakpoints();
    set_depth(-1);
    set_lines_left(-1);
    if (scene_tree_quit) {
        scene_tree_quit(-1);
        return;
    }
    // No scene tree runs the frame loop: keep its exit code rule by hand
    // and end the loop after the current frame.
    if (OS* os = OS::get_singleton()) {
        if (!os->is_custom_exit_code()) os->set_exit_code(0);
    }
    request_main_loop_quit();
}

void ScriptDebuggerLocal::print_variables(const List<String>& p_names, const List<Variant>& p_values,
                                          const String& p_variable_prefix) {
    const List<Variant>::Element* V = p_values.front();
    for (const List<String>::Element* E = p_names.front(); E; E = E->next(), V = V ? V->next() : nullptr) {
        // A language that answers fewer values than names shows the rest as null.
        const String text = V ? String(V->get()) : String(Variant());
        if (p_variable_prefix.empty()) {
            print_line(E->get() + ": " + text);
            continue;
        }
        print_line(E->get() + ":");
        const Vector<String> pieces = text.split("\n");
        for (int i = 0; i < pieces.size(); i++) print_line(p_variable_prefix + pieces[i]);
    }
}

void ScriptDebuggerLocal::print_help() const {
    static const char* const lines[] = {
        "Built-In Debugger command list:\n",
        "\tc,continue\t\t Continue execution.",
        "\tbt,backtrace\t\t Show stack trace (frames).",
        "\tfr,frame <frame>:\t Change current frame.",
        "\tlv,locals\t\t Show local variables for current frame.",
        "\tmv,members\t\t Show member variables for \"this\" in frame.",
        "\tgv,globals\t\t Show global variables.",
        "\tp,print <expr>\t\t Execute and print variable in expression.",
        "\ts,step\t\t\t Step to next line.",
        "\tn,next\t\t\t Next line.",
        "\tfin,finish\t\t Step out of current frame.",
        "\tbr,break [source:line]\t List all breakpoints or place a breakpoint.",
        "\tdelete [source:line]:\t Delete one/all breakpoints.",
        "\tset [key=value]:\t List all options, or set one.",
        "\tq,quit\t\t\t Quit application.",
    };
    for (const char* line : lines) print_line(line);
}
