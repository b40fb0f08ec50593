#include "main/main_args.h"

#include "core/engine.h"
#include "core/error_macros.h"
#include "core/print_string.h"
#include "main/main_help.h"

List<String> main_gather_args(int p_argc, char* p_argv[]) {
    List<String> args;
    for (int i = 0; i < p_argc; ++i) args.push_back(String::utf8(p_argv[i]));
    for (List<String>::Element* e = args.front(); e; e = e->next())
        e->get() = e->get().strip_edges().replace("%20", " ");
    return args;
}

int main_debug_host_port(const String& p_host) {
    const int colon = p_host.rfind(":");
    if (colon < 0) return 0;
    const String port = p_host.substr(colon + 1, p_host.length() - colon - 1);
    if (port.empty() || port.length() > 5) return 0;
    for (int i = 0; i < port.length(); ++i)
        if (port[i] < '0' || port[i] > '9') return 0;
    const int value = port.to_int();
    return value >= 1 && value <= 65535 ? value : 0;
}

namespace {

void main_args_say(const String& p_text) {
    OS::get_singleton()->print("%s", p_text.utf8().get_data());
}

// "'a', 'b' and 'c'": the names of one kind of driver, for a refusal.
String main_args_driver_list(const Vector<String>& p_names) {
    String list;
    for (int i = 0; i < p_names.size(); ++i) {
        if (i > 0) list += i == p_names.size() - 1 ? " and " : ", ";
        list += "'" + p_names[i] + "'";
    }
    return list;
}

Vector<String> main_args_audio_drivers() {
    Vector<String> names;
    OS* os = OS::get_singleton();
    for (int i = 0; i < os->get_audio_driver_count(); ++i)
        names.push_back(String(os->get_audio_driver_name(i)));
    return names;
}

Vector<String> main_args_video_drivers() {
    Vector<String> names;
    OS* os = OS::get_singleton();
    for (int i = 0; i < os->get_video_driver_count(); ++i)
        names.push_back(String(os->get_video_driver_name(i)));
    return names;
}

bool main_args_check_driver(const String& p_kind, const String& p_name, const Vector<String>& p_names) {
    if (p_names.find(p_name) >= 0) return true;
    main_args_say("Unknown " + p_kind + " driver '" + p_name + "', aborting.\nValid options are " +
                  main_args_driver_list(p_names) + ".\n");
    return false;
}

bool main_args_set_resolution(const String& p_res, MainArgs& r_args) {
    if (p_res.find("x") < 0) {
        main_args_say("Invalid resolution '" + p_res + "', it should be e.g. '1280x720'.\n");
        return false;
    }
    const int w = p_res.get_slice("x", 0).to_int();
    const int h = p_res.get_slice("x", 1).to_int();
    if (w <= 0 || h <= 0) {
        main_args_say("Invalid resolution '" + p_res + "', width and height must be above 0.\n");
        return false;
    }
    r_args.video_mode.width = w;
    r_args.video_mode.height = h;
    r_args.forced_resolution = true;
    return true;
}

bool main_args_set_position(const String& p_pos, MainArgs& r_args) {
    if (p_pos.find(",") < 0) {
        main_args_say("Invalid position '" + p_pos + "', it should be e.g. '80,128'.\n");
        return false;
    }
    r_args.init_custom_pos =
        Vector2(float(p_pos.get_slice(",", 0).to_int()), float(p_pos.get_slice(",", 1).to_int()));
    r_args.init_use_custom_pos = true;
    return true;
}

// The working directory moves to the project's folder; only when that is
// impossible does the folder become the project path.
void main_args_enter_project(const String& p_dir, MainArgs& r_args) {
    if (OS::get_singleton()->set_cwd(p_dir) != OK) r_args.project_path = p_dir;
}

String main_args_project_file_dir(const String& p_entry) {
    const int sep = MAX(p_entry.rfind("/"), p_entry.rfind("\\"));
    return sep < 0 ? String(".") : p_entry.substr(0, sep);
}

} // namespace

Error main_parse_args(const List<String>& p_args, MainArgs& r_args, List<String>& r_user_args) {
    OS* os = OS::get_singleton();
    const List<String>::Element* e = p_args.front();
    String value;
    // Takes the entry after the option, whatever it looks like; reports the
    // option's missing-argument message when there is none.
    auto take = [&](const char* p_missing) {
        if (!e->next()) {
            main_args_say(String(p_missing) + "\n");
            return false;
        }
        e = e->next();
        value = e->get();
        return true;
    };
#define MAIN_ARGS_TAKE(m_missing)                                                                            \
    if (!take(m_missing)) return ERR_INVALID_PARAMETER

    for (; e; e = e->next()) {
        const String& arg = e->get();
        if (arg == "-h" || arg == "--help" || arg == "/?") {
            r_args.show_help = true;
            return ERR_HELP;
        } else if (arg == "--version") {
            print_line(get_full_version_string());
            return ERR_HELP;
        } else if (arg == "-v" || arg == "--verbose") {
            os->set_stdout_verbose(true);
        } else if (arg == "--quiet") {
            r_args.quiet = true;
        } else if (arg == "--audio-driver") {
            MAIN_ARGS_TAKE("Missing audio driver argument, aborting.");
            if (!main_args_check_driver("audio", value, main_args_audio_drivers()))
                return ERR_INVALID_PARAMETER;
            r_args.audio_driver = value;
        } else if (arg == "--video-driver") {
            MAIN_ARGS_TAKE("Missing video driver argument, aborting.");
            if (!main_args_check_driver("video", value, main_args_video_drivers()))
                return ERR_INVALID_PARAMETER;
            r_args.video_driver = value;
        } else if (arg == "-f" || arg == "--fullscreen") {
            r_args.init_fullscreen = true;
        } else if (arg == "-m" || arg == "--maximized") {
            r_args.init_maximized = true;
            r_args.video_mode.maximized = true;
        } else if (arg == "-w" || arg == "--windowed") {
            r_args.init_windowed = true;
        } else if (arg == "-t" || arg == "--always-on-top") {
            r_args.init_always_on_top = true;
        } else if (arg == "--resolution") {
            MAIN_ARGS_TAKE("Missing resolution argument, aborting.");
            if (!main_args_set_resolution(value, r_args)) return ERR_INVALID_PARAMETER;
        } else if (arg == "--position") {
            MAIN_ARGS_TAKE("Missing position argument, aborting.");
            if (!main_args_set_position(value, r_args)) return ERR_INVALID_PARAMETER;
        } else if (arg == "--low-dpi") {
            r_args.force_lowdpi = true;
        } else if (arg == "--no-window") {
            os->set_no_window_mode(true);
        } else if (arg == "--tablet-driver") {
            MAIN_ARGS_TAKE("Missing tablet driver argument, aborting.");
            bool known = false;
            for (int i = 0; i < os->get_tablet_driver_count(); ++i)
                known = known || os->get_tablet_driver_name(i) == value;
            if (!known) {
                main_args_say("Unknown tablet driver '" + value + "', aborting.\n");
                return ERR_INVALID_PARAMETER;
            }
            r_args.tablet_driver = value;
        } else if (arg == "--enable-vsync-via-compositor" || arg == "--disable-vsync-via-compositor") {
            r_args.video_mode.vsync_via_compositor = arg == "--enable-vsync-via-compositor";
            r_args.compositor_override = true;
        } else if (arg == "--enable-delta-smoothing" || arg == "--disable-delta-smoothing") {
            os->set_delta_smoothing(arg == "--enable-delta-smoothing");
            r_args.delta_smoothing_override = true;
        } else if (arg == "--profiling") {
            r_args.use_debug_profiler = true;
        } else if (arg == "-l" || arg == "--language") {
            MAIN_ARGS_TAKE("Missing language argument, aborting.");
            r_args.locale = value;
        } else if (arg == "--remote-fs") {
            MAIN_ARGS_TAKE("Missing remote filesystem address, aborting.");
            r_args.remote_fs = value;
        } else if (arg == "--remote-fs-password") {
            MAIN_ARGS_TAKE("Missing remote filesystem password, aborting.");
            r_args.remote_fs_password = value;
        } else if (arg == "--render-thread") {
            MAIN_ARGS_TAKE("Missing render thread mode argument, aborting.");
            if (value == "unsafe")
                r_args.render_thread_mode = 0;
            else if (value == "safe")
                r_args.render_thread_mode = 1;
            else if (value == "separate")
                r_args.render_thread_mode = 2;
        } else if (arg == "--path") {
            MAIN_ARGS_TAKE("Missing relative or absolute path, aborting.");
            main_args_enter_project(value, r_args);
        } else if (arg == "-u" || arg == "--upwards") {
            r_args.upwards = true;
        } else if (arg == "-q" || arg == "--quit") {
            r_args.auto_quit = true;
        } else if (arg.ends_with("project.orvik")) {
            main_args_enter_project(main_args_project_file_dir(arg), r_args);
        } else if (arg == "-b" || arg == "--breakpoints") {
            MAIN_ARGS_TAKE("Missing list of breakpoints, aborting.");
            r_args.breakpoints = value.split(",");
        } else if (arg == "--frame-delay") {
            MAIN_ARGS_TAKE("Missing frame delay argument, aborting.");
            r_args.frame_delay = value.to_int();
            // A negative delay would become a wait of weeks per frame.
            if (r_args.frame_delay < 0) {
                WARN_PRINT("A negative frame delay was given; frames are not delayed.");
                r_args.frame_delay = 0;
            }
        } else if (arg == "--time-scale") {
            MAIN_ARGS_TAKE("Missing time scale argument, aborting.");
            Engine::get_singleton()->set_time_scale(float(value.to_double()));
        } else if (arg == "--main-pack") {
            MAIN_ARGS_TAKE("Missing path to main pack file, aborting.");
            r_args.main_pack = value;
        } else if (arg == "-d" || arg == "--debug") {
            r_args.debug_mode = "local";
            os->set_stdout_debug(true);
        } else if (arg == "--remote-debug") {
            MAIN_ARGS_TAKE("Missing remote debug host address, aborting.");
            // A port outside 1..65535 would be truncated and reach another one.
            if (main_debug_host_port(value) == 0) {
                main_args_say("Invalid debug host address, it should be of the form <host/IP>:<port>.\n");
                return ERR_INVALID_PARAMETER;
            }
            r_args.debug_mode = "remote";
            r_args.debug_host = value;
        } else if (arg == "--allow_focus_steal_pid") {
            MAIN_ARGS_TAKE("Missing editor PID argument, aborting.");
            r_args.allow_focus_steal_pid = value.to_int64();
        } else if (arg == "--disable-render-loop") {
            r_args.disable_render_loop = true;
        } else if (arg == "--fixed-fps") {
            MAIN_ARGS_TAKE("Missing fixed-fps argument, aborting.");
            r_args.fixed_fps = value.to_int();
            // The frame timer divides by the rate; -1 is the usual "no fixed rate".
            if (r_args.fixed_fps <= 0 && r_args.fixed_fps != -1) {
                WARN_PRINT("A fixed frame rate must be above 0; frames run without a fixed rate.");
                r_args.fixed_fps = -1;
            }
        } else if (arg == "--print-fps") {
            r_args.print_fps = true;
        } else if (arg == "--disable-crash-handler") {
            os->disable_crash_handler();
        } else if (arg == "--skip-breakpoints") {
            r_args.skip_breakpoints = true;
        } else {
            r_user_args.push_back(arg);
        }
    }
#undef MAIN_ARGS_TAKE
    return OK;
}
