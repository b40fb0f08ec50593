#include "main/main_help.h"

#include "core/os/os.h"
#include "core/print_string.h"
#include "core/version.h"

#define MAIN_HELP_STR2(x) #x
#define MAIN_HELP_STR(x) MAIN_HELP_STR2(x)

String get_full_version_string(const String& p_hash) {
    String text = MAIN_HELP_STR(ORVIK_VERSION_MAJOR) "." MAIN_HELP_STR(ORVIK_VERSION_MINOR) "." MAIN_HELP_STR(
        ORVIK_VERSION_PATCH) "." ORVIK_VERSION_STATUS "." ORVIK_VERSION_BUILD;
    if (!p_hash.empty()) text += "." + p_hash.substr(0, 9);
    return text;
}

String get_full_version_string() {
    return get_full_version_string(String(orvik_version_hash()));
}

namespace {

void main_help_say(const String& p_text) {
    OS::get_singleton()->print("%s", p_text.utf8().get_data());
}

// Two spaces, the option padded to 33 columns, then the description.
String main_help_column(const char* p_option) {
    String line = String("  ") + p_option;
    while (line.length() < 35) line += " ";
    return line;
}

void main_help_option(const char* p_option, const char* p_description) {
    main_help_say(main_help_column(p_option) + p_description + "\n");
}

template <typename Count, typename Name>
void main_help_drivers(const char* p_option, const char* p_head, const char* p_tail, Count p_count,
                       Name p_name) {
    String line = main_help_column(p_option) + p_head;
    for (int i = 0; i < p_count(); ++i) {
        if (i > 0) line += ", ";
        line += "'" + String(p_name(i)) + "'";
    }
    main_help_say(line + p_tail);
}

} // namespace

void main_print_help(const char* p_execpath) {
    OS* os = OS::get_singleton();
    print_line("Orvik Engine v" + get_full_version_string() + " - https://orvik.dev");
    main_help_say("Free and open source software under the terms of the MIT license.\n");
    main_help_say("(c) 2014-present Orvik Engine contributors.\n");
    main_help_say("(c) 2007-2014 the original authors of the engine.\n");
    main_help_say("\n");
    main_help_say("Usage: " + String::utf8(p_execpath) +
                  " [options] [path to scene or 'project.orvik' file]\n");
    main_help_say("\n");

    main_help_say("General options:\n");
    main_help_option("-h, --help", "Display this help message.");
    main_help_option("--version", "Display the version string.");
    main_help_option("-v, --verbose", "Use verbose stdout mode.");
    main_help_option("--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.");
    main_help_say("\n");

    main_help_say("Run options:\n");
    main_help_option("-q, --quit", "Quit after the first iteration.");
    main_help_option("-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).");
    main_help_option("--path <directory>",
                     "Path to a project (<directory> must contain a 'project.orvik' file).");
    main_help_option("-u, --upwards", "Scan folders upwards for project.orvik file.");
    main_help_option("--main-pack <file>", "Path to a pack (.pck) file to load.");
    main_help_option("--render-thread <mode>", "Render thread mode ('unsafe', 'safe', 'separate').");
    main_help_option("--remote-fs <address>", "Remote filesystem (<host/IP>[:<port>] address).");
    main_help_option("--remote-fs-password <password>", "Password for remote filesystem.");
    main_help_drivers(
        "--audio-driver <driver>", "Audio driver (", ").\n", [os] { return os->get_audio_driver_count(); },
        [os](int i) { return String(os->get_audio_driver_name(i)); });
    main_help_drivers(
        "--video-driver <driver>", "Video driver (", ").\n", [os] { return os->get_video_driver_count(); },
        [os](int i) { return String(os->get_video_driver_name(i)); });
    main_help_say("\n");

    main_help_say("Display options:\n");
    main_help_option("-f, --fullscreen", "Request fullscreen mode.");
    main_help_option("-m, --maximized", "Request a maximized window.");
    main_help_option("-w, --windowed", "Request windowed mode.");
    main_help_option("-t, --always-on-top", "Request an always-on-top window.");
    main_help_option("--resolution <W>x<H>", "Request window resolution.");
    main_help_option("--position <X>,<Y>", "Request window position.");
    main_help_option("--low-dpi", "Force low-DPI mode (macOS and Windows only).");
    main_help_option("--no-window", "Run with invisible window. Useful together with --script.");
    main_help_option("--enable-vsync-via-compositor",
                     "When vsync is enabled, vsync via the OS' window compositor (Windows only).");
    main_help_option("--disable-vsync-via-compositor",
                     "Disable vsync via the OS' window compositor (Windows only).");
    main_help_option("--enable-delta-smoothing", "When vsync is enabled, enabled frame delta smoothing.");
    main_help_option("--disable-delta-smoothing", "Disable frame delta smoothing.");
    main_help_drivers(
        "--tablet-driver", "Tablet input driver (", ") (Windows only).\n",
        [os] { return os->get_tablet_driver_count(); },
        [os](int i) { return os->get_tablet_driver_name(i); });
    main_help_say("\n");

    main_help_say("Debug options:\n");
    main_help_option("-d, --debug", "Debug (local stdout debugger).");
    main_help_option("-b, --breakpoints",
                     "Breakpoint list as source::line comma-separated pairs, no spaces (use %20 instead).");
    main_help_option("--profiling", "Enable profiling in the script debugger.");
    main_help_option("--remote-debug <address>", "Remote debug (<host/IP>:<port> address).");
    main_help_option("--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds).");
    main_help_option("--time-scale <scale>",
                     "Force time scale (higher values are faster, 1.0 is normal speed).");
    main_help_option("--disable-render-loop",
                     "Disable render loop so rendering only occurs when called explicitly from script.");
    main_help_option("--disable-crash-handler", "Disable crash handler when supported by the platform code.");
    main_help_option(
        "--fixed-fps <fps>",
        "Force a fixed number of frames per second. This setting disables real-time synchronization.");
    main_help_option("--print-fps", "Print the frames per second to the stdout.");
    main_help_say("\n");

    main_help_say("Standalone tools:\n");
    main_help_option("-s, --script <script>", "Run a script.");
    main_help_option("--check-only", "Only parse for errors and quit (use with --script).");
}
