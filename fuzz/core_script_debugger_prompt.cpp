// Command lines from outside, typed at the console debugger's prompt while a
// toy script is stopped a few calls deep: one input line per read, then the
// end of input. Each time the prompt resumes the script, the script stops
// again with one call more or less, so that pending finishes, frames and
// breakpoints meet changing stacks. No line may crash, hang or read out of
// bounds, and the prompt loop must end when the lines do.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/os/os.h"
#include "core/script_debugger_local.h"
#include "core/string_name.h"
#include "silent_output.h"
#include "tests/support/toy_script.h"

namespace {

// An OS object of the core alone: standard input is the fuzz input, the
// console's output goes nowhere, every other answer is empty.
class FuzzConsoleOS : public OS {
public:
    std::deque<String> lines;

    FuzzConsoleOS() { _set_logger(memnew(CompositeLogger(Vector<Logger*>()))); }
    String get_stdin_string(bool) override {
        if (lines.empty()) return String();
        String line = lines.front();
        lines.pop_front();
        return line;
    }

    void initialize_core() override {}
    Error initialize(const VideoMode&, int, int) override { return OK; }
    void set_main_loop(MainLoop*) override {}
    void delete_main_loop() override {}
    void finalize() override {}
    void finalize_core() override {}
    MainLoop* get_main_loop() const override { return nullptr; }
    bool _check_internal_feature_support(const String&) override { return false; }
    void alert(const String&, const String&) override {}
    Point2 get_mouse_position() const override { return Point2(); }
    int get_mouse_button_state() const override { return 0; }
    void set_window_title(const String&) override {}
    void set_video_mode(const VideoMode&, int) override {}
    VideoMode get_video_mode(int) const override { return VideoMode(); }
    void get_fullscreen_mode_list(List<VideoMode>*, int) const override {}
    int get_current_video_driver() const override { return 0; }
    Size2 get_window_size() const override { return Size2(); }
    Error execute(const String&, const List<String>&, bool, int64_t*, String*, int*, bool, Mutex*,
                  bool) override {
        return ERR_UNAVAILABLE;
    }
    Error kill(const int64_t&) override { return ERR_UNAVAILABLE; }
    bool is_process_running(const int64_t&) const override { return false; }
    bool has_environment(const String&) const override { return false; }
    String get_environment(const String&) const override { return String(); }
    bool set_environment(const String&, const String&) const override { return false; }
    String get_name() const override { return "Fuzz"; }
    DateRecord get_date(bool) const override { return DateRecord(); }
    TimeRecord get_time(bool) const override { return TimeRecord(); }
    ZoneRecord get_time_zone_info() const override { return ZoneRecord(); }
    void delay_usec(uint32_t) const override {}
    uint64_t get_ticks_usec() const override { return 0; }
    bool can_draw() const override { return false; }
};

// Stops of one input at most: every stop reads a line or passes silently
// for a pending finish, and a finish may wait through many stops.
constexpr int FUZZ_DEBUGGER_MAX_STOPS = 8192;
// Calls the stopped script keeps at most.
constexpr size_t FUZZ_DEBUGGER_MAX_DEPTH = 6;

void fuzz_debugger_call(orvik::test::ToyLanguage& p_language, int p_round) {
    static const char* const functions[] = {"_ready", "update", "clamp_speed"};
    orvik::test::ToyFrame& frame = p_language.enter(p_round % 2 ? "res://player.toy" : "user://x:y.toy",
                                                    functions[p_round % 3]);
    frame.line = p_round;
    frame.locals = {{"round", p_round}, {"note", "two\nlines"}};
    frame.members = {{"speed", 2.5}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        StringName::setup();
        return true;
    }();
    (void)ready;

    FuzzConsoleOS os;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    // A terminal delivers each line with its line feed.
    size_t start = 0;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != '\n') continue;
        if (i > start || i < size) {
            os.lines.push_back(String::utf8(reinterpret_cast<const char*>(data + start), int(i - start)) + "\n");
        }
        start = i + 1;
    }

    {
        orvik::test::ToyLanguage language;
        language.debug_error = "Breakpoint";
        language.globals = {{"difficulty", 2}};
        ScriptDebuggerLocal debugger;
        debugger.insert_breakpoint(3, StringName("res://player.toy"));
        for (int round = 0; round < 3; round++) fuzz_debugger_call(language, round);
        for (int stop = 0; stop < FUZZ_DEBUGGER_MAX_STOPS && !os.lines.empty(); stop++) {
            debugger.debug(&language, true, false);
            if (stop % 2 == 0 && language.stack.size() > 1) {
                language.leave();
            } else if (language.stack.size() < FUZZ_DEBUGGER_MAX_DEPTH) {
                fuzz_debugger_call(language, stop);
            }
        }
    }
    return 0;
}
