#include "core/os/os.h"

#include <cstdio>

#include "core/engine.h"
#include "core/error_macros.h"
#include "core/message_queue.h"
#include "core/object.h"
#include "core/os/dir_access.h"
#include "core/os/file_access.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/pool_vector.h"
#include "core/print_output.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "core/resource.h"

OS* OS::singleton = nullptr;
uint64_t OS::target_ticks = 0;
void (*OS::switch_vsync_function)(bool p_enabled) = nullptr;

OS* OS::get_singleton() {
    return singleton;
}

// --- Reports and printing reach the loggers while an OS object exists ------

static void os_output_print(const char* p_utf8) {
    if (OS* os = OS::get_singleton()) os->print("%s", p_utf8);
}

static void os_output_printerr(const char* p_utf8) {
    if (OS* os = OS::get_singleton()) os->printerr("%s", p_utf8);
}

static void os_output_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                                  const char* p_message, ErrorHandlerType p_type) {
    if (OS* os = OS::get_singleton())
        os->print_error(p_function, p_file, p_line, p_error, p_message, Logger::ErrorType(p_type));
}

static bool os_output_is_verbose() {
    OS* os = OS::get_singleton();
    return os && os->is_stdout_verbose();
}

static const PrintOutput os_print_output = {os_output_print, os_output_printerr, os_output_print_error,
                                            os_output_is_verbose};

OS::OS() {
    singleton = this;
    Vector<Logger*> loggers;
    loggers.push_back(memnew(StdLogger));
    _set_logger(memnew(CompositeLogger(loggers)));
    _set_print_output(&os_print_output);
}

OS::~OS() {
    _set_print_output(nullptr);
    memdelete(_logger);
    _logger = nullptr;
    singleton = nullptr;
}

void OS::_set_logger(CompositeLogger* p_logger) {
    if (_logger) memdelete(_logger);
    _logger = p_logger;
}

void OS::add_logger(Logger* p_logger) {
    if (!_logger) {
        Vector<Logger*> loggers;
        loggers.push_back(p_logger);
        _logger = memnew(CompositeLogger(loggers));
    } else {
        _logger->add_logger(p_logger);
    }
}

void OS::print_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                     const char* p_rationale, Logger::ErrorType p_type) {
    if (_logger) _logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_type);
}

void OS::print(const char* p_format, ...) {
    if (!_logger) return;
    va_list argp;
    va_start(argp, p_format);
    _logger->logv(p_format, argp, false);
    va_end(argp);
}

void OS::printerr(const char* p_format, ...) {
    if (!_logger) return;
    va_list argp;
    va_start(argp, p_format);
    _logger->logv(p_format, argp, true);
    va_end(argp);
}

void OS::set_cmdline(const char* p_execpath, const List<String>& p_args) {
    _execpath = String::utf8(p_execpath);
    _cmdline = p_args;
}

uint32_t OS::get_ticks_msec() const {
    return uint32_t(get_ticks_usec() / 1000);
}

void OS::vibrate_handheld(int p_duration_ms) {
    (void)p_duration_ms;
    WARN_PRINT("vibrate_handheld() only works with Android, iOS and HTML5");
}

void OS::center_window() {
    if (is_window_fullscreen()) return;
    Point2 sp = get_screen_position(get_current_screen());
    Size2 scr = get_screen_size(get_current_screen());
    Size2 wnd = get_real_window_size();
    int x = int(sp.x + (scr.x - wnd.x) * 0.5f);
    int y = int(sp.y + (scr.y - wnd.y) * 0.5f);
    set_window_position(Vector2(float(x), float(y)));
}

// --- Time --------------------------------------------------------------------

static String two_digits(int64_t p_value) {
    char buf[32];
    snprintf(buf, sizeof(buf), "%02lld", (long long)p_value);
    return String(buf);
}

String OS::get_iso_date_time(bool p_utc) const {
    DateRecord date = get_date(p_utc);
    TimeRecord time = get_time(p_utc);
    String timezone;
    if (!p_utc) {
        int bias = get_time_zone_info().bias;
        int abs_bias = bias < 0 ? -bias : bias;
        timezone = String(bias >= 0 ? "+" : "-") + two_digits(abs_bias / 60) + two_digits(abs_bias % 60);
    } else {
        timezone = "Z";
    }
    return two_digits(date.year) + "-" + two_digits(date.month) + "-" + two_digits(date.day) + "T" +
           two_digits(time.hour) + ":" + two_digits(time.minute) + ":" + two_digits(time.second) + timezone;
}

void OS::add_frame_delay(bool p_can_draw) {
    const Engine* engine = Engine::get_singleton();
    const uint32_t frame_delay = engine ? engine->get_frame_delay() : 0;
    if (frame_delay) delay_usec(frame_delay * 1000);

    uint64_t dynamic_delay = 0;
    if (is_in_low_processor_usage_mode() || !p_can_draw)
        dynamic_delay = uint64_t(get_low_processor_usage_mode_sleep_usec());
    const int target_fps = engine ? engine->get_target_fps() : 0;
    if (target_fps > 0) {
        const uint64_t frame_usec = uint64_t(1000000 / target_fps);
        if (frame_usec > dynamic_delay) dynamic_delay = frame_usec;
    }
    if (dynamic_delay == 0) return;

    target_ticks += dynamic_delay;
    uint64_t current_ticks = get_ticks_usec();
    if (current_ticks < target_ticks) delay_usec(uint32_t(target_ticks - current_ticks));

    // Carry at most one frame of debt or lead: a long frame pulls the target
    // up, a target far ahead is pulled back.
    current_ticks = get_ticks_usec();
    const uint64_t lower = current_ticks - dynamic_delay; // wraps in the first frames, on purpose
    const uint64_t upper = current_ticks + dynamic_delay;
    if (lower > target_ticks) target_ticks = lower;
    if (upper < target_ticks) target_ticks = upper;
}

// --- Memory ------------------------------------------------------------------

uint64_t OS::get_static_memory_usage() const {
    return Memory::get_mem_usage();
}
uint64_t OS::get_static_memory_peak_usage() const {
    return Memory::get_mem_max_usage();
}
uint64_t OS::get_dynamic_memory_usage() const {
    return MemoryPool::total_memory;
}
uint64_t OS::get_free_static_memory() const {
    return Memory::get_mem_available();
}

// --- Paths and names ---------------------------------------------------------

String OS::get_locale_language() const {
    return get_locale().left(3).replace("_", "");
}

String OS::get_orvik_dir_name() const {
    return String("orvik").to_lower();
}

String OS::get_resource_dir() const {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    return ps ? ps->get_resource_path() : String();
}

String OS::get_unique_id() const {
    ERR_FAIL_V("");
}

bool OS::has_feature(const String& p_feature) {
    if (p_feature == get_name()) return true;
    if (p_feature == "release") return true;
    if (p_feature == "standalone") return true;
    if (p_feature == "64") return true;
    if (p_feature == "x86_64") return true;
    if (_check_internal_feature_support(p_feature)) return true;
    if (has_server_feature_callback && has_server_feature_callback(p_feature)) return true;
    ProjectSettings* ps = ProjectSettings::get_singleton();
    return ps && ps->has_custom_feature(p_feature);
}

String OS::get_safe_dir_name(const String& p_dir_name, bool p_allow_dir_separator) const {
    Vector<String> invalid_chars;
    for (const char* c : {":", "*", "?", "\"", "<", ">", "|"}) invalid_chars.push_back(c);
    invalid_chars.push_back(p_allow_dir_separator ? ".." : "/");

    String safe_dir_name = p_dir_name.replace("\\", "/").strip_edges();
    for (int i = 0; i < invalid_chars.size(); i++)
        safe_dir_name = safe_dir_name.replace(invalid_chars.get(i), "-");
    return safe_dir_name;
}

void OS::ensure_user_data_dir() {
    String dd = get_user_data_dir();
    DirAccess* da = DirAccess::open(dd);
    if (da) {
        memdelete(da);
        return;
    }
    da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    ERR_FAIL_NULL(da);
    Error err = da->make_dir_recursive(dd);
    memdelete(da);
    ERR_FAIL_COND_MSG(err != OK, "Error attempting to create data dir: " + dd + ".");
}

OS::ScreenOrientation OS::get_screen_orientation_from_string(const String& p_orientation) {
    if (p_orientation == "portrait") return SCREEN_PORTRAIT;
    if (p_orientation == "reverse_landscape") return SCREEN_REVERSE_LANDSCAPE;
    if (p_orientation == "reverse_portrait") return SCREEN_REVERSE_PORTRAIT;
    if (p_orientation == "sensor_landscape") return SCREEN_SENSOR_LANDSCAPE;
    if (p_orientation == "sensor_portrait") return SCREEN_SENSOR_PORTRAIT;
    if (p_orientation == "sensor") return SCREEN_SENSOR;
    return SCREEN_LANDSCAPE;
}

void OS::set_use_vsync(bool p_enable) {
    _vsync_enabled = p_enable;
    if (switch_vsync_function) {
        switch_vsync_function(p_enable);
    } else {
        _set_use_vsync(p_enable);
    }
}

void OS::set_restart_on_exit(bool p_restart, const List<String>& p_restart_arguments) {
    restart_on_exit = p_restart;
    restart_commandline = p_restart_arguments;
}

// --- Console dialogs ---------------------------------------------------------

// Unanswerable input (a closed standard input) must not spin for ever.
static constexpr int CONSOLE_DIALOG_MAX_PROMPTS = 1000;

int OS::console_dialog_choose(const String& p_title, const String& p_description,
                              const Vector<String>& p_buttons) {
    ERR_FAIL_COND_V(p_buttons.size() == 0, -1);
    const CharString title = p_title.utf8();
    const CharString description = p_description.utf8();
    for (int attempt = 0; attempt < CONSOLE_DIALOG_MAX_PROMPTS; attempt++) {
        print("%s\n--------\n%s\n", title.get_data(), description.get_data());
        for (int i = 0; i < p_buttons.size(); i++) {
            if (i > 0) print(", ");
            print("%i=%s", i + 1, p_buttons.get(i).utf8().get_data());
        }
        print("\n");
        String res = get_stdin_string(true).strip_edges();
        // The buttons are labelled from 1; the answer is the button's index.
        if (res.is_numeric()) {
            int64_t number = res.to_int();
            if (number >= 1 && number <= p_buttons.size()) return int(number - 1);
        }
    }
    ERR_FAIL_V_MSG(-1, "No button was chosen.");
}

String OS::console_dialog_input(const String& p_title, const String& p_description, const String& p_partial) {
    print("%s\n---------\n%s\n[%s]:\n", p_title.utf8().get_data(), p_description.utf8().get_data(),
          p_partial.utf8().get_data());
    String res = get_stdin_string(true).strip_edges();
    return res.empty() ? p_partial : res;
}

Error OS::dialog_show(String p_title, String p_description, Vector<String> p_buttons, Object* p_obj,
                      String p_callback) {
    int chosen = console_dialog_choose(p_title, p_description, p_buttons);
    if (chosen < 0) return FAILED;
    if (p_obj && p_callback != "") {
        MessageQueue* queue = MessageQueue::get_singleton();
        ERR_FAIL_NULL_V_MSG(queue, FAILED, "No message queue to deliver the dialog's answer.");
        queue->push_call(p_obj, p_callback, chosen);
    }
    return OK;
}

Error OS::dialog_input_text(String p_title, String p_description, String p_partial, Object* p_obj,
                            String p_callback) {
    ERR_FAIL_COND_V(!p_obj, FAILED);
    ERR_FAIL_COND_V(p_callback == "", FAILED);
    String text = console_dialog_input(p_title, p_description, p_partial);
    MessageQueue* queue = MessageQueue::get_singleton();
    ERR_FAIL_NULL_V_MSG(queue, FAILED, "No message queue to deliver the dialog's answer.");
    queue->push_call(p_obj, p_callback, true, text);
    return OK;
}

// --- Resource listing ----------------------------------------------------------

// The file print_all_resources writes while it walks the objects; the walk
// takes a plain function, so the file cannot travel as an argument.
static FileAccess* _OSPRF = nullptr;

static void _OS_printres(Object* p_obj) {
    Resource* res = Object::cast_to<Resource>(p_obj);
    if (!res) return;
    String str = vformat("%s - %s - %s", res->to_string(), res->get_name(), res->get_path());
    if (_OSPRF) {
        _OSPRF->store_line(str);
    } else {
        print_line(str);
    }
}

void OS::print_all_resources(String p_to_file) {
    ERR_FAIL_COND(p_to_file != "" && _OSPRF);
    if (p_to_file != "") {
        Error err;
        _OSPRF = FileAccess::open(p_to_file, FileAccess::WRITE, &err);
        if (err != OK) {
            _OSPRF = nullptr;
            ERR_FAIL_MSG("Can't print all resources to file: " + String(p_to_file) + ".");
        }
    }
    ObjectDB::debug_objects(_OS_printres);
    if (p_to_file != "") {
        if (_OSPRF) memdelete(_OSPRF);
        _OSPRF = nullptr;
    }
}

void OS::dump_resources_to_file(const char* p_file) {
    ResourceCache::dump(p_file, false);
}

void OS::print_resources_in_use(bool p_short) {
    ResourceCache::dump(nullptr, p_short);
}

PoolStringArray OS::get_connected_midi_inputs() {
    if (MIDIDriver::get_singleton()) return MIDIDriver::get_singleton()->get_connected_inputs();
    PoolStringArray list;
    ERR_FAIL_V_MSG(list, vformat("MIDI input isn't supported on %s.", get_name()));
}

void OS::open_midi_inputs() {
    if (MIDIDriver::get_singleton()) {
        MIDIDriver::get_singleton()->open();
    } else {
        ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
    }
}

void OS::close_midi_inputs() {
    if (MIDIDriver::get_singleton()) {
        MIDIDriver::get_singleton()->close();
    } else {
        ERR_PRINT(vformat("MIDI input isn't supported on %s.", get_name()));
    }
}
