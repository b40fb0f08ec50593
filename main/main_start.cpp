// Start: reads the script-related arguments, makes the main loop (by class
// name through the class database, a global script class, or a script
// given with --script), prepares a scene tree, and hands the main loop to
// the OS. A main loop made before a later failure is deleted, so nothing
// of it leaks.

#include "main/main.h"

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/os/dir_access.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "core/script_language.h"
#include "main/main_state.h"
#include "main/main_start_args.h"

namespace {

void main_start_fail_alert(const String& p_message) {
    OS::get_singleton()->alert(p_message, "ALERT!");
}

// The main loop a --script asks for; null (reported) when there is none.
// With --check-only the exit code tells whether the script is valid.
MainLoop* main_start_from_script(const MainStartArgs& p_args) {
    Ref<Script> script_res = ResourceLoader::load(p_args.script);
    ERR_FAIL_COND_V_MSG(script_res.is_null(), nullptr, "Can't load script: " + p_args.script);
    if (p_args.check_only) {
        OS::get_singleton()->set_exit_code(script_res->is_valid() ? 0 : 1);
        return nullptr;
    }
    if (!script_res->can_instance()) return nullptr;
    Object* obj = ClassDB::instance(script_res->get_instance_base_type());
    MainLoop* script_loop = Object::cast_to<MainLoop>(obj);
    if (!script_loop) {
        if (obj) memdelete(obj);
        ERR_FAIL_V_MSG(nullptr, vformat("Can't load the script \"%s\" as it doesn't inherit from SceneTree or MainLoop.",
                                        p_args.script));
    }
    script_loop->set_init_script(script_res.get_ref_ptr());
    return script_loop;
}

MainLoop* main_start_from_global_class(const String& p_type) {
    const String script_path = ScriptServer::get_global_class_path(p_type);
    Ref<Script> script_res = ResourceLoader::load(script_path, "Script", true);
    const StringName script_base = ScriptServer::get_global_class_native_base(p_type);
    Object* obj = ClassDB::instance(script_base);
    MainLoop* script_loop = Object::cast_to<MainLoop>(obj);
    if (!script_loop) {
        if (obj) memdelete(obj);
        main_start_fail_alert("Error: Invalid MainLoop script base type: " + String(script_base));
        ERR_FAIL_V_MSG(nullptr, vformat("The global class %s does not inherit from SceneTree or MainLoop.", p_type));
    }
    if (script_res.is_valid()) script_loop->set_init_script(script_res.get_ref_ptr());
    return script_loop;
}

MainLoop* main_start_from_type(String p_type) {
    if (p_type.empty()) p_type = "SceneTree";
    if (!ClassDB::class_exists(p_type)) {
        main_start_fail_alert("Error: MainLoop type doesn't exist: " + p_type);
        return nullptr;
    }
    Object* ml = ClassDB::instance(p_type);
    ERR_FAIL_COND_V_MSG(!ml, nullptr, "Can't instance MainLoop type.");
    MainLoop* main_loop = Object::cast_to<MainLoop>(ml);
    if (!main_loop) {
        memdelete(ml);
        ERR_FAIL_V_MSG(nullptr, "Invalid MainLoop type.");
    }
    return main_loop;
}

} // namespace

bool Main::start() {
    MainState& s = main_state();
    ERR_FAIL_COND_V(!s.start_success, false);
    OS* os = OS::get_singleton();
    s.main_timer_sync.init(os->get_ticks_usec());

    MainStartArgs args = main_start_read_args(os->get_cmdline_args());
    if (args.script.empty() && args.scene.empty()) args.scene = String(GLOBAL_DEF("application/run/main_scene", ""));
    const String main_loop_type = GLOBAL_DEF("application/run/main_loop_type", "SceneTree");

    MainLoop* main_loop = nullptr;
    if (!args.test.empty()) {
        // The main-loop type decides.
    } else if (!args.script.empty()) {
        main_loop = main_start_from_script(args);
        if (!main_loop) return false;
    } else if (!ClassDB::class_exists(main_loop_type) && ScriptServer::is_global_class(main_loop_type)) {
        main_loop = main_start_from_global_class(main_loop_type);
        if (!main_loop) return false;
    }
    if (!main_loop) main_loop = main_start_from_type(main_loop_type);
    if (!main_loop) return false;

    if (main_loop->is_class("SceneTree") && !main_start_scene_tree(main_loop, args)) {
        // Nothing else owns it yet: the tree and the nodes added to it go.
        memdelete(main_loop);
        return false;
    }
    os->set_main_loop(main_loop);
    return true;
}
