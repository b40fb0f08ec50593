#pragma once

// Start-up, the frame loop and shutdown of the engine. The process entry
// calls setup (which runs setup2 when asked), then start, then lets the
// platform's run loop call iteration once per pass until it returns true,
// and finally cleanup, whether or not start succeeded.

#include <cstdint>

#include "core/error_list.h"

class Main {
    static int iterating;
    static bool force_redraw_requested;
    static uint32_t frame;
    static uint32_t frames;
    static uint64_t last_ticks;
    static int hide_print_fps_attempts;

    friend struct MainTestAccess;

public:
    static bool agile_input_event_flushing;

    // The first phase: command line, core singletons, project, settings.
    // ERR_HELP after help or version (exit 0), ERR_INVALID_PARAMETER after
    // any failure (exit 255), whose message has been printed.
    static Error setup(const char* p_execpath, int p_argc, char* p_argv[], bool p_second_phase = true);
    // The second phase: window, servers, type registration, splash.
    static Error setup2(uint64_t p_main_thread_id_override = 0);
    // Creates the main loop and hands it to the OS; false when nothing
    // should run (the process goes straight to cleanup).
    static bool start();
    // Runs one frame; true when the program should quit.
    static bool iteration();
    // The next frame is drawn even in low-processor mode.
    static void force_redraw();
    static bool is_iterating() { return iterating > 0; }
    static bool is_project_manager() { return false; }
    // Tears everything down; without force only after a successful set-up.
    static void cleanup(bool p_force = false);
};
