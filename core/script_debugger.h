#pragma once

// The one script debugger of the process and the home of breakpoints and of
// the stepping state of scripts. Front ends (the console debugger, a remote
// one) derive from it. While no debugger exists, ScriptDebugger::singleton is
// null and every hook that reports to a debugger (the interpreters at each
// line, scripts recording the break language, the frame loop) tests it first
// and does nothing else.

#include <atomic>
#include <cstdint>

#include "core/array.h"
#include "core/error_macros.h"
#include "core/map.h"
#include "core/script_language.h"
#include "core/set.h"
#include "core/string_name.h"
#include "core/ustring.h"
#include "core/vector.h"

template <class T>
class Ref;

class ScriptDebugger {
public:
    // Line number to the sources with a breakpoint there. The sources are
    // ordered by the identity of the interned name, not alphabetically, and
    // no line maps to an empty set.
    typedef Map<int, Set<StringName>> BreakpointTable;

private:
    // The interrupt handler writes both counters from a signal handler while
    // the main thread may be counting: lock-free 32-bit atomics, used with
    // relaxed order, are the only safe form there.
    static_assert(std::atomic<int32_t>::is_always_lock_free);

    // Lines still to run before a stepping stop; -1: no stepping.
    std::atomic<int32_t> lines_left{-1};
    // Lines are counted only while this is 0 or less.
    std::atomic<int32_t> depth{-1};
    BreakpointTable breakpoints;
    // The language recorded for breaks; not owned.
    ScriptLanguage* break_language = nullptr;
    // A quit that found no scene tree to end the frame loop.
    bool quit_requested = false;

protected:
    // Ends the frame loop after the current frame, for a front end whose
    // quit has no scene tree to ask.
    void request_main_loop_quit() { quit_requested = true; }

public:
    // The current debugger, or null. A new debugger takes the place of the
    // one named here without destroying it.
    static inline ScriptDebugger* singleton = nullptr;
    static ScriptDebugger* get_singleton() { return singleton; }

    void set_lines_left(int p_left) { lines_left.store(p_left, std::memory_order_relaxed); }
    int get_lines_left() const { return lines_left.load(std::memory_order_relaxed); }
    void set_depth(int p_depth) { depth.store(p_depth, std::memory_order_relaxed); }
    int get_depth() const { return depth.load(std::memory_order_relaxed); }

    void set_break_language(ScriptLanguage* p_language) { break_language = p_language; }
    ScriptLanguage* get_break_language() const { return break_language; }

    void insert_breakpoint(int p_line, const StringName& p_source);
    void remove_breakpoint(int p_line, const StringName& p_source);
    bool is_breakpoint(int p_line, const StringName& p_source) const {
        const BreakpointTable::Element* E = breakpoints.find(p_line);
        return E && E->value().has(p_source);
    }
    bool is_breakpoint_line(int p_line) const { return breakpoints.has(p_line); }
    void clear_breakpoints() { breakpoints.clear(); }
    const BreakpointTable& get_breakpoints() const { return breakpoints; }
    // The source under which a typed path is stored: the path as typed.
    String breakpoint_find_source(const String& p_source) const { return p_source; }

    // The check an interpreter makes at each new line of script code: counts
    // the line while stepping and tells whether the line stops, by stepping
    // or by a breakpoint of p_source. The interpreter then records the
    // reason, calls debug, and calls line_poll in any case.
    bool line_stops(int p_line, const StringName& p_source) {
        if (lines_left.load(std::memory_order_relaxed) > 0 && depth.load(std::memory_order_relaxed) <= 0) {
            // One read-modify-write, so that an interrupt arriving between
            // the test and the count is not lost.
            if (lines_left.fetch_sub(1, std::memory_order_relaxed) - 1 <= 0) return true;
        }
        return is_breakpoint(p_line, p_source);
    }

    // True once a quit without a scene tree asked the frame loop to end.
    bool is_quit_requested() const { return quit_requested; }

    // A script stopped; returns when execution is to go on or the program
    // is to quit. Called on the main thread only.
    virtual void debug(ScriptLanguage* p_script, bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;
    // Once per frame.
    virtual void idle_poll() {}
    // After every script line, once its checks and its break are done.
    virtual void line_poll() {}

    virtual void send_message(const String& p_message, const Array& p_args) = 0;
    virtual void send_error(const String& p_func, const String& p_file, int p_line, const String& p_err,
                            const String& p_descr, ErrorHandlerType p_type,
                            const Vector<ScriptLanguage::StackInfo>& p_stack_info) = 0;

    virtual bool is_remote() const { return false; }
    // The remote front end's answer to a quit key press.
    virtual void request_quit() {}
    // The remote front end's link to the multiplayer layer; ignored here.
    virtual void set_multiplayer(const Ref<MultiplayerAPI>&) {}

    virtual bool is_profiling() const = 0;
    virtual void add_profiling_frame_data(const StringName& p_name, const Array& p_data) = 0;
    virtual void profiling_start() = 0;
    virtual void profiling_end() = 0;
    // Seconds: the frame's total, its idle and physics processing, and the physics step.
    virtual void profiling_set_frame_times(float p_frame_time, float p_idle_time, float p_physics_time,
                                           float p_physics_frame_time) = 0;

    ScriptDebugger() { singleton = this; }
    ScriptDebugger(const ScriptDebugger&) = delete;
    ScriptDebugger& operator=(const ScriptDebugger&) = delete;
    virtual ~ScriptDebugger() { singleton = nullptr; }
};
