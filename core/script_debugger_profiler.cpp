// The console debugger's profiler of script functions: it collects the
// entries of every registered language, sorts them by total time and prints
// a report of the last frame at most once a second, and the totals of the
// run when profiling ends.

#include <cmath>
#include <cstdint>

#include "core/os/os.h"
#include "core/print_string.h"
#include "core/script_debugger_local.h"
#include "core/sort_array.h"

// The frame report is printed at most once per this many microseconds.
static constexpr uint64_t PROFILER_REPORT_INTERVAL_USEC = 1000000;

struct _ScriptDebuggerLocalProfileInfoSort {
    bool operator()(const ScriptLanguage::ProfilingInfo& p_a, const ScriptLanguage::ProfilingInfo& p_b) const {
        return p_a.total_time > p_b.total_time;
    }
};

static float profiler_seconds(uint64_t p_usec) {
    return float(double(p_usec) / 1000000.0);
}

// 100 times the value over the reference, in 32-bit floats, truncated. A
// reference of 0 (a frame time not yet reported, self times all 0) or any
// other quotient that is no number prints 0; quotients beyond the integer's
// range print its limit.
static int64_t profiler_percent(float p_value, float p_reference) {
    if (p_reference == 0.0f) return 0;
    const float percent = 100.0f * p_value / p_reference;
    if (std::isnan(percent)) return 0;
    // 2^63 is exactly representable; the integer holds everything below it.
    constexpr float limit = 9223372036854775808.0f;
    if (percent >= limit) return INT64_MAX;
    if (percent <= -limit) return INT64_MIN;
    return int64_t(percent);
}

int ScriptDebuggerLocal::collect_profile(bool p_accumulated) {
    const int size = profile_buffer.size();
    int count = 0;
    for (int i = 0; i < ScriptServer::get_language_count(); i++) {
        // The room is what the buffer really holds past the entries filled:
        // none before profiling_start sized it, none once it is full.
        const int room = size - count;
        if (room <= 0) break;
        ScriptLanguage* language = ScriptServer::get_language(i);
        ScriptLanguage::ProfilingInfo* at = profile_buffer.ptrw() + count;
        const int written = p_accumulated ? language->profiling_get_accumulated_data(at, room)
                                          : language->profiling_get_frame_data(at, room);
        // A language's count is not believed beyond the room it was given.
        count += CLAMP(written, 0, room);
    }
    SortArray<ScriptLanguage::ProfilingInfo, _ScriptDebuggerLocalProfileInfoSort> sorter;
    sorter.sort(profile_buffer.ptrw(), count);
    return count;
}

void ScriptDebuggerLocal::profiling_start() {
    for (int i = 0; i < ScriptServer::get_language_count(); i++) ScriptServer::get_language(i)->profiling_start();
    print_line("BEGIN PROFILING");
    profiling = true;
    profile_buffer.resize(PROFILE_BUFFER_ENTRIES);
    frame_time = 0.0f;
    idle_time = 0.0f;
    physics_time = 0.0f;
    physics_step = 0.0f;
}

void ScriptDebuggerLocal::profiling_set_frame_times(float p_frame_time, float p_idle_time, float p_physics_time,
                                                     float p_physics_frame_time) {
    frame_time = p_frame_time;
    idle_time = p_idle_time;
    physics_time = p_physics_time;
    physics_step = p_physics_frame_time;
}

void ScriptDebuggerLocal::idle_poll() {
    if (!profiling) return;
    OS* os = OS::get_singleton();
    if (!os || os->get_ticks_usec() - last_report_usec < PROFILER_REPORT_INTERVAL_USEC) return;
    last_report_usec = os->get_ticks_usec();

    const int count = collect_profile(false);
    const ScriptLanguage::ProfilingInfo* entries = profile_buffer.ptr();
    uint64_t script_usec = 0;
    for (int i = 0; i < count; i++) script_usec += entries[i].self_time;
    const float script_time = profiler_seconds(script_usec);

    print_line("FRAME: total: " + rtos(frame_time) + " script: " + rtos(script_time) + "/" +
               itos(profiler_percent(script_time, frame_time)) + " %");
    for (int i = 0; i < count; i++) {
        const ScriptLanguage::ProfilingInfo& entry = entries[i];
        const float total = profiler_seconds(entry.total_time);
        const float self = profiler_seconds(entry.self_time);
        print_line(itos(i) + ":" + String(entry.signature));
        // " % tcalls: " carries a letter t, not a TAB.
        print_line("\ttotal: " + rtos(total) + "/" + itos(profiler_percent(total, frame_time)) + " % \tself: " +
                   rtos(self) + "/" + itos(profiler_percent(self, frame_time)) +
                   " % tcalls: " + uitos(entry.call_count));
    }
}

void ScriptDebuggerLocal::profiling_end() {
    const int count = collect_profile(true);
    const ScriptLanguage::ProfilingInfo* entries = profile_buffer.ptr();
    uint64_t self_usec = 0;
    for (int i = 0; i < count; i++) self_usec += entries[i].self_time;
    const float reference = profiler_seconds(self_usec);

    for (int i = 0; i < count; i++) {
        const ScriptLanguage::ProfilingInfo& entry = entries[i];
        const float total = profiler_seconds(entry.total_time);
        const float self = profiler_seconds(entry.self_time);
        print_line(itos(i) + ":" + String(entry.signature));
        // The "_ms" values are seconds, and "total%: " follows the self
        // time without a separator: readers of this report expect it so.
        print_line("\ttotal_ms: " + rtos(total) + "\tself_ms: " + rtos(self) +
                   "total%: " + itos(profiler_percent(total, reference)) +
                   "\tself%: " + itos(profiler_percent(self, reference)) + "\tcalls: " + uitos(entry.call_count));
    }

    for (int i = 0; i < ScriptServer::get_language_count(); i++) ScriptServer::get_language(i)->profiling_stop();
    profiling = false;
}
