// The first set-up phase: core singletons, the command line, the project,
// the script debugger, logging, and the start-up settings. Every failure
// leaves through one unwinding path that deletes what was made, so that
// nothing of the engine but the OS object is left.

#include "main/main.h"

#include "core/class_db.h"
#include "core/engine.h"
#include "core/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/logger.h"
#include "core/io/zip_archive.h"
#include "core/message_queue.h"
#include "core/os/mutex.h"
#include "core/os/time.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "core/register_core_types.h"
#include "core/rid_owner.h"
#include "core/script_debugger_local.h"
#include "core/translation.h"
#include "drivers/register_driver_types.h"
#include "main/main_help.h"
#include "main/main_state.h"
#include "main/performance.h"

MainState& main_state() {
    static MainState state;
    return state;
}

namespace {

void main_setup_say(const String& p_text) {
    OS::get_singleton()->print("%s", p_text.utf8().get_data());
}

void main_setup_hint(const char* p_name, Variant::Type p_type, PropertyHint p_hint, const char* p_text) {
    ProjectSettings::get_singleton()->set_custom_property_info(
        p_name, PropertyInfo(p_type, p_name, p_hint, p_text, PROPERTY_USAGE_DEFAULT));
}

void main_setup_core_singletons(MainState& s) {
    s.engine = memnew(Engine);
    register_core_types();
    register_core_driver_types();

    s.globals = memnew(ProjectSettings);
    s.input_map = memnew(InputMap);
    s.time_singleton = memnew(Time);
    register_core_settings();

    s.translation_server = memnew(TranslationServer);
    s.performance = memnew(Performance);
    _global_lock();
    ClassDB::register_class<Performance>();
    _global_unlock();
    s.engine->add_singleton(Engine::Singleton("Performance", s.performance));

    GLOBAL_DEF("debug/settings/crash_handler/message",
               String("Please include this when reporting the bug to the project developer."));
    GLOBAL_DEF("debug/settings/crash_handler/message.editor",
               String("Please include this when reporting the bug on: https://orvik.invalid/issues"));
}

void main_setup_packs(MainState& s) {
    s.packed_data = PackedData::get_singleton();
    if (!s.packed_data) s.packed_data = memnew(PackedData);
    s.zip_packed_data = ZipArchive::get_singleton();
    s.packed_data->add_pack_source(s.zip_packed_data);
}

// No network file client is part of this build: a remote file system
// cannot be reached, and saying so is the honest answer.
Error main_setup_remote_fs(MainState& s) {
    String host = s.args.remote_fs;
    int port = 6010;
    const int colon = host.find(":");
    if (colon >= 0) {
        const String rest = host.substr(colon + 1, host.length() - colon - 1);
        const int second = rest.find(":");
        port = (second >= 0 ? rest.substr(0, second) : rest).to_int();
        host = host.substr(0, colon);
    }
    OS::get_singleton()->printerr("Could not connect to remotefs: %s:%i.\n", host.utf8().get_data(), port);
    return ERR_INVALID_PARAMETER;
}

void main_setup_debugger(MainState& s) {
    GLOBAL_DEF("memory/limits/multithreaded_server/rid_pool_prealloc", 60);
    main_setup_hint("memory/limits/multithreaded_server/rid_pool_prealloc", Variant::INT, PROPERTY_HINT_RANGE, "0,500,1");
    GLOBAL_DEF("network/limits/debugger_stdout/max_chars_per_second", 2048);
    main_setup_hint("network/limits/debugger_stdout/max_chars_per_second", Variant::INT, PROPERTY_HINT_RANGE,
                    "0, 4096, 1, or_greater");
    GLOBAL_DEF("network/limits/debugger_stdout/max_messages_per_frame", 10);
    main_setup_hint("network/limits/debugger_stdout/max_messages_per_frame", Variant::INT, PROPERTY_HINT_RANGE,
                    "0, 20, 1, or_greater");
    GLOBAL_DEF("network/limits/debugger_stdout/max_errors_per_second", 100);
    main_setup_hint("network/limits/debugger_stdout/max_errors_per_second", Variant::INT, PROPERTY_HINT_RANGE,
                    "0, 200, 1, or_greater");
    GLOBAL_DEF("network/limits/debugger_stdout/max_warnings_per_second", 100);
    main_setup_hint("network/limits/debugger_stdout/max_warnings_per_second", Variant::INT, PROPERTY_HINT_RANGE,
                    "0, 200, 1, or_greater");

    if (s.args.debug_mode == "remote") {
        // The remote debugger is not part of this build; set-up goes on
        // without one, as it does when the editor cannot be reached.
        ERR_PRINT("Remote debugger not available, cannot connect to " + s.args.debug_host + ".");
    } else if (s.args.debug_mode == "local") {
        s.script_debugger = memnew(ScriptDebuggerLocal);
        OS::get_singleton()->initialize_debugging();
    }
    if (!s.script_debugger) return;
    for (int i = 0; i < s.args.breakpoints.size(); ++i) {
        const String& bp = s.args.breakpoints[i];
        const int sp = bp.rfind(":");
        if (sp < 0) {
            ERR_PRINT("Invalid breakpoint: '" + bp + "', expected file:line format.");
            continue;
        }
        s.script_debugger->insert_breakpoint(bp.substr(sp + 1, bp.length() - sp - 1).to_int(),
                                             StringName(bp.substr(0, sp)));
    }
}

void main_setup_logging() {
    _GLOBAL_DEF("application/run/flush_stdout_on_print", false, true);
    _GLOBAL_DEF("application/run/flush_stdout_on_print.debug", true, true);
    GLOBAL_DEF("logging/file_logging/enable_file_logging", false);
    GLOBAL_DEF("logging/file_logging/enable_file_logging.pc", true);
    GLOBAL_DEF("logging/file_logging/log_path", "user://logs/orvik.log");
    GLOBAL_DEF("logging/file_logging/max_log_files", 5);
    main_setup_hint("logging/file_logging/max_log_files", Variant::INT, PROPERTY_HINT_RANGE, "0,20,1,or_greater");
    ProjectSettings* ps = ProjectSettings::get_singleton();
    if (FileAccess::get_create_func(FileAccess::ACCESS_USERDATA) &&
        bool(ps->get_setting("logging/file_logging/enable_file_logging"))) {
        const String path = ps->get_setting("logging/file_logging/log_path");
        const int max_files = ps->get_setting("logging/file_logging/max_log_files");
        OS::get_singleton()->add_logger(memnew(RotatedFileLogger(path, max_files)));
    }
}

void main_setup_alert(const String& p_message) {
    main_setup_say(p_message);
    OS::get_singleton()->alert(p_message, "ALERT!");
}

// The first phase after the command line was read: OK, or the error with
// its message printed.
Error main_setup_project(MainState& s, const char* p_execpath) {
    if (!s.args.remote_fs.empty() && main_setup_remote_fs(s) != OK) return ERR_INVALID_PARAMETER;

    if (s.globals->setup(s.args.project_path, s.args.main_pack, s.args.upwards) != OK) {
        main_setup_alert("Error: Couldn't load project data at path \"" + s.args.project_path +
                         "\". Is the .pck file missing?\nIf you've renamed the executable, the associated .pck file "
                         "should also be renamed to match the executable's name (without the extension).\n");
        return ERR_INVALID_PARAMETER;
    }
    OS* os = OS::get_singleton();
    os->ensure_user_data_dir();

    main_setup_debugger(s);
    main_setup_logging();

    if (s.user_args.empty()) {
        const String scene = GLOBAL_DEF("application/run/main_scene", "");
        if (scene.empty()) {
            main_setup_alert("Error: Can't run project: no main scene defined in the project.\n");
            return ERR_INVALID_PARAMETER;
        }
    }

    s.input_map->load_from_globals();

    if (bool(s.globals->get_setting("application/run/disable_stdout"))) s.args.quiet = true;
    if (bool(s.globals->get_setting("application/run/disable_stderr"))) _print_error_enabled = false;
    if (s.args.quiet) _print_line_enabled = false;
    Logger::set_flush_stdout_on_print(bool(s.globals->get_setting("application/run/flush_stdout_on_print")));

    os->set_cmdline(p_execpath, s.user_args);
    main_apply_startup_settings(s);
    return OK;
}

template <class T> void main_setup_delete_object(T*& p_object) {
    if (p_object) memdelete(p_object);
    p_object = nullptr;
}

Error main_setup_fail(MainState& s, Error p_code, const char* p_execpath, List<String>& r_args) {
    r_args.clear();
    s.user_args.clear();
    if (s.args.show_help) main_print_help(p_execpath);

    main_setup_delete_object(s.performance);
    main_setup_delete_object(s.input_map);
    main_setup_delete_object(s.time_singleton);
    main_setup_delete_object(s.translation_server);
    main_setup_delete_object(s.globals);
    main_setup_delete_object(s.engine);
    main_setup_delete_object(s.script_debugger);
    // Its pack sources, the ZIP archive among them, go with it.
    main_setup_delete_object(s.packed_data);
    s.zip_packed_data = nullptr;

    unregister_core_driver_types();
    unregister_core_types();

    OS* os = OS::get_singleton();
    os->set_cmdline(p_execpath, List<String>());
    main_setup_delete_object(s.message_queue);
    os->finalize_core();
    s.args.locale = String();
    return p_code;
}

} // namespace

Error Main::setup(const char* p_execpath, int p_argc, char* p_argv[], bool p_second_phase) {
    MainState& s = main_state();
    RID_OwnerBase::init_rid();
    OS* os = OS::get_singleton();
    os->initialize_core();
    main_setup_core_singletons(s);

    List<String> args = main_gather_args(p_argc, p_argv);
    s.args = MainArgs();
    s.user_args.clear();
    main_setup_packs(s);

    Error err = main_parse_args(args, s.args, s.user_args);
    if (err == OK) err = main_setup_project(s, p_execpath);
    if (err != OK) return main_setup_fail(s, err == ERR_HELP ? ERR_HELP : ERR_INVALID_PARAMETER, p_execpath, args);

    s.message_queue = memnew(MessageQueue);
    if (!p_second_phase) return OK;
    err = setup2();
    // The process ends after a failed second phase; what both phases made
    // is taken down first so that nothing is left behind.
    if (err != OK) cleanup(true);
    return err;
}
