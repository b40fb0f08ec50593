#pragma once

// The start-up command line: gathering the process arguments into
// normalised entries and interpreting the engine options among them. The
// options only record what they ask for (apart from the few that reach the
// OS object or the engine at once); the set-up phases apply the values after
// the project settings are loaded.

#include "core/error_list.h"
#include "core/list.h"
#include "core/math/vector2.h"
#include "core/os/os.h"
#include "core/ustring.h"

// What the options leave behind. The first group outlives set-up (the frame
// loop and shutdown read it); the second is consumed by set-up itself.
struct MainArgs {
    bool show_help = false;
    bool init_fullscreen = false;
    bool init_maximized = false;
    bool init_windowed = false;
    bool init_always_on_top = false;
    bool init_use_custom_pos = false;
    Vector2 init_custom_pos;
    bool force_lowdpi = false;
    bool use_debug_profiler = false;
    bool auto_quit = false;
    String locale;
    int frame_delay = 0;
    int fixed_fps = -1;
    bool print_fps = false;
    bool disable_render_loop = false;
    int64_t allow_focus_steal_pid = 0;
    OS::VideoMode video_mode;

    String video_driver;
    String audio_driver;
    String tablet_driver;
    String project_path = ".";
    String main_pack;
    bool upwards = false;
    String debug_mode;
    String debug_host;
    bool skip_breakpoints = false;
    bool quiet = false;
    int render_thread_mode = -1;
    String remote_fs;
    String remote_fs_password;
    Vector<String> breakpoints;
    bool forced_resolution = false;
    bool compositor_override = false;
    bool delta_smoothing_override = false;
};

// Each argument decoded from UTF-8, stripped of surrounding white space, and
// every "%20" turned into a space (the way a space is written inside one).
List<String> main_gather_args(int p_argc, char* p_argv[]);

// Interprets the entries from the front. OK when set-up may go on; ERR_HELP
// after a help or version request (the version line is printed here, the
// help text by the caller); ERR_INVALID_PARAMETER after a bad option, whose
// message has been printed on standard output. Entries that are not engine
// options are appended to `r_user_args` in their order.
Error main_parse_args(const List<String>& p_args, MainArgs& r_args, List<String>& r_user_args);

// The port of a "<host>:<port>" address when it lies in 1..65535, else 0.
int main_debug_host_port(const String& p_host);
