#pragma once

// A complete OS object for tests: the Unix base with the window and main
// loop left empty, standard input and the clock replaceable. Made once per
// test process, on first use, with the Unix file and directory access
// registered.

#include <deque>
#include <string>

#include "drivers/unix/os_unix.h"

namespace orvik::test {

class TestOS : public OS_Unix {
public:
    // Lines get_stdin_string answers, in order; then the empty text.
    std::deque<std::string> stdin_lines;
    // When set, the clock and the sleeps are simulated: delay_usec advances
    // the clock instead of sleeping.
    bool fake_clock = false;
    mutable uint64_t fake_ticks = 0;
    mutable uint64_t slept_usec = 0;
    String user_data_dir;
    // The main loop get_main_loop answers; not owned.
    MainLoop* main_loop = nullptr;
    // Where the running executable's pack section lies, as the platform would answer.
    uint64_t embedded_pck_offset = 0;
    // When set, the date, time and zone answer these instead of the system's.
    bool fake_calendar = false;
    DateRecord fake_date;
    TimeRecord fake_time;
    ZoneRecord fake_zone;

    void initialize_core() override { OS_Unix::initialize_core(); }
    Error initialize(const VideoMode&, int, int) override { return OK; }
    void set_main_loop(MainLoop*) override {}
    void delete_main_loop() override {}
    void finalize() override {}
    MainLoop* get_main_loop() const override { return main_loop; }
    uint64_t get_embedded_pck_offset() const override { return embedded_pck_offset; }
    bool _check_internal_feature_support(const String& p_feature) override { return p_feature == "pc"; }
    Point2 get_mouse_position() const override { return Point2(); }
    int get_mouse_button_state() const override { return 0; }
    void set_window_title(const String&) override {}
    void set_video_mode(const VideoMode&, int) override {}
    VideoMode get_video_mode(int) const override { return VideoMode(); }
    void get_fullscreen_mode_list(List<VideoMode>*, int) const override {}
    int get_current_video_driver() const override { return 0; }
    Size2 get_window_size() const override { return Size2(640, 480); }
    bool can_draw() const override { return true; }

    String get_user_data_dir() const override {
        return user_data_dir.empty() ? OS_Unix::get_user_data_dir() : user_data_dir;
    }

    String get_stdin_string(bool) override {
        if (stdin_lines.empty()) return String();
        String line = String::utf8(stdin_lines.front().c_str());
        stdin_lines.pop_front();
        return line;
    }

    DateRecord get_date(bool p_utc) const override {
        return fake_calendar ? fake_date : OS_Unix::get_date(p_utc);
    }
    TimeRecord get_time(bool p_utc) const override {
        return fake_calendar ? fake_time : OS_Unix::get_time(p_utc);
    }
    ZoneRecord get_time_zone_info() const override {
        return fake_calendar ? fake_zone : OS_Unix::get_time_zone_info();
    }

    uint64_t get_ticks_usec() const override { return fake_clock ? fake_ticks : OS_Unix::get_ticks_usec(); }
    void delay_usec(uint32_t p_usec) const override {
        if (!fake_clock) return OS_Unix::delay_usec(p_usec);
        fake_ticks += p_usec;
        slept_usec += p_usec;
    }
};

// The process's one test OS, made and set up on first use.
inline TestOS& test_os() {
    static TestOS* os = [] {
        TestOS* made = new TestOS;
        made->initialize_core();
        return made;
    }();
    return *os;
}

} // namespace orvik::test
