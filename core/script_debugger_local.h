#pragma once

// The console front end of the script debugger. When a script stops, it
// prints where and why on standard output and reads commands from standard
// input ("debug> ") until one lets execution go on or quits. It also carries
// a simple profiler of script functions that prints its reports on the
// console (script_debugger_profiler.cpp).

#include <cstdint>

#include "core/list.h"
#include "core/map.h"
#include "core/pair.h"
#include "core/script_debugger.h"
#include "core/ustring.h"
#include "core/variant.h"
#include "core/vector.h"

class ScriptDebuggerLocal : public ScriptDebugger {
public:
    // The entries the profiler has room for, allocated once at profiling_start.
    static constexpr int PROFILE_BUFFER_ENTRIES = 32768;

    // How the quit command reaches the scene tree: the scene tree installs
    // its quit here while it exists (a negative code keeps an exit code set
    // earlier, else sets 0) and clears it when it goes. Without one, the
    // console applies the same exit code rule itself and asks the frame loop
    // to end after the current frame.
    static inline void (*scene_tree_quit)(int p_exit_code) = nullptr;

private:
    bool profiling = false;
    float frame_time = 0.0f;
    float idle_time = 0.0f;
    float physics_time = 0.0f;
    float physics_step = 0.0f;
    uint64_t last_report_usec = 0;
    // The function a pending finish waits for; empty when none is pending.
    String finish_target;
    // Console options by name; "variable_prefix" is the only one.
    Map<String, String> options;
    Vector<ScriptLanguage::ProfilingInfo> profile_buffer;

    // What one call of debug knows: the stopped language, the current frame
    // and the number of frames, read once at entry.
    struct Break {
        ScriptLanguage* language = nullptr;
        int frame = 0;
        int frame_count = 0;
    };

    String frame_line(ScriptLanguage* p_language, int p_frame, const char* p_marker) const;
    void print_break_header(const Break& p_break) const;
    // Runs one command line; true when debug is to return.
    bool run_command(Break& p_break, const String& p_line);
    void command_frame(Break& p_break, const Vector<String>& p_words);
    void command_set(const Vector<String>& p_words);
    void command_print(const Break& p_break, const Vector<String>& p_words);
    bool command_finish(const Break& p_break);
    void command_break(const String& p_line, const Vector<String>& p_words);
    void command_delete(const String& p_line, const Vector<String>& p_words);
    void command_quit();
    void print_help() const;
    void print_breakpoints() const;

    // The profiler's entries from every language, sorted by total time; the
    // number filled.
    int collect_profile(bool p_accumulated);

public:
    void debug(ScriptLanguage* p_script, bool p_can_continue = true, bool p_is_error_breakpoint = false) override;
    void send_message(const String&, const Array&) override {}
    void send_error(const String& p_func, const String& p_file, int p_line, const String& p_err,
                    const String& p_descr, ErrorHandlerType p_type,
                    const Vector<ScriptLanguage::StackInfo>& p_stack_info) override;

    // The source and line of "br"/"delete" command's second word, split at
    // its last colon; an empty source when there is none to take.
    Pair<String, int> to_breakpoint(const String& p_line);
    // Prints each name with its value, under a prefix when one is given.
    void print_variables(const List<String>& p_names, const List<Variant>& p_values, const String& p_variable_prefix);

    // --- Profiler -----------------------------------------------------------------------
    bool is_profiling() const override { return profiling; }
    // Data that servers report per frame is not part of the console's reports.
    void add_profiling_frame_data(const StringName&, const Array&) override {}
    void profiling_start() override;
    void profiling_end() override;
    void profiling_set_frame_times(float p_frame_time, float p_idle_time, float p_physics_time,
                                   float p_physics_frame_time) override;
    // Prints the script functions of the last frame, at most once a second.
    void idle_poll() override;

    ScriptDebuggerLocal();
};
