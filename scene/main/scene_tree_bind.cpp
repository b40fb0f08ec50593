// What SceneTree registers with the class database, and the script forms of
// the two group calls that take any number of arguments.

#include "core/class_db.h"
#include "core/os/dir_access.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/resources/packed_scene.h"

Variant SceneTree::_call_group_flags(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_OK;
    ERR_FAIL_COND_V(p_argcount < 3, Variant());
    if (p_args[0]->get_type() != Variant::INT && p_args[0]->get_type() != Variant::REAL) {
        // Worded as a test for a number, which is what it is.
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"!p_args[0]->is_num()\" is true. Returned: Variant()");
        return Variant();
    }
    ERR_FAIL_COND_V(p_args[1]->get_type() != Variant::STRING, Variant());
    ERR_FAIL_COND_V(p_args[2]->get_type() != Variant::STRING, Variant());

    const int flags = *p_args[0];
    const StringName group = *p_args[1];
    const StringName method = *p_args[2];
    Variant v[8];
    for (int i = 0; i < MIN(p_argcount - 3, 8); i++) v[i] = *p_args[i + 3];
    call_group_flags(flags, group, method, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return Variant();
}

Variant SceneTree::_call_group(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_OK;
    ERR_FAIL_COND_V(p_argcount < 2, Variant());
    ERR_FAIL_COND_V(p_args[0]->get_type() != Variant::STRING, Variant());
    ERR_FAIL_COND_V(p_args[1]->get_type() != Variant::STRING, Variant());

    const StringName group = *p_args[0];
    const StringName method = *p_args[1];
    // The script form passes at most five extra values on.
    Variant v[8];
    for (int i = 0; i < MIN(p_argcount - 2, 5); i++) v[i] = *p_args[i + 2];
    call_group_flags(0, group, method, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return Variant();
}

void SceneTree::get_argument_options(const StringName& p_function, int, List<String>* r_options) const {
    if (String(p_function) != "change_scene") return;
    DirAccess* dir_access = DirAccess::create(DirAccess::ACCESS_RESOURCES);
    if (!dir_access) return;
    List<String> directories;
    directories.push_back(dir_access->get_current_dir());
    while (!directories.empty()) {
        dir_access->change_dir(directories.back()->get());
        directories.pop_back();
        dir_access->list_dir_begin();
        for (String filename = dir_access->get_next(); !filename.empty(); filename = dir_access->get_next()) {
            if (filename == "." || filename == "..") continue;
            const String path = dir_access->get_current_dir().plus_file(filename);
            if (dir_access->dir_exists(filename)) {
                directories.push_back(path);
            } else if (filename.ends_with(".tscn") || filename.ends_with(".scn")) {
                r_options->push_back("\"" + path + "\"");
            }
        }
        dir_access->list_dir_end();
    }
    memdelete(dir_access);
}

void SceneTree::_bind_methods() {
    ClassDB::bind_method("get_root", &SceneTree::get_root);
    ClassDB::bind_method("has_group", &SceneTree::has_group);
    ClassDB::bind_method("is_auto_accept_quit", &SceneTree::is_auto_accept_quit);
    ClassDB::bind_method("set_auto_accept_quit", &SceneTree::set_auto_accept_quit);
    ClassDB::bind_method("is_quit_on_go_back", &SceneTree::is_quit_on_go_back);
    ClassDB::bind_method("set_quit_on_go_back", &SceneTree::set_quit_on_go_back);
    ClassDB::bind_method("set_debug_collisions_hint", &SceneTree::set_debug_collisions_hint);
    ClassDB::bind_method("is_debugging_collisions_hint", &SceneTree::is_debugging_collisions_hint);
    ClassDB::bind_method("set_debug_navigation_hint", &SceneTree::set_debug_navigation_hint);
    ClassDB::bind_method("is_debugging_navigation_hint", &SceneTree::is_debugging_navigation_hint);
    ClassDB::bind_method("set_edited_scene_root", &SceneTree::set_edited_scene_root);
    ClassDB::bind_method("get_edited_scene_root", &SceneTree::get_edited_scene_root);
    ClassDB::bind_method("set_pause", &SceneTree::set_pause);
    ClassDB::bind_method("is_paused", &SceneTree::is_paused);
    ClassDB::bind_method("set_input_as_handled", &SceneTree::set_input_as_handled);
    ClassDB::bind_method("is_input_handled", &SceneTree::is_input_handled);
    ClassDB::bind_method("create_timer", &SceneTree::create_timer, true);
    ClassDB::bind_method("create_tween", &SceneTree::create_tween);
    ClassDB::bind_method("get_processed_tweens", &SceneTree::get_processed_tweens);
    ClassDB::bind_method("get_node_count", &SceneTree::get_node_count);
    ClassDB::bind_method("get_frame", &SceneTree::get_frame);
    ClassDB::bind_method("quit", &SceneTree::_quit_bind, -1);
    ClassDB::bind_method("set_screen_stretch", &SceneTree::_set_screen_stretch_bind, 1);
    ClassDB::bind_method("set_physics_interpolation_enabled", &SceneTree::set_physics_interpolation_enabled);
    ClassDB::bind_method("is_physics_interpolation_enabled", &SceneTree::is_physics_interpolation_enabled);
    ClassDB::bind_method("queue_delete", &SceneTree::queue_delete);

    MethodInfo mi_flags("call_group_flags");
    mi_flags.arguments.push_back(PropertyInfo(Variant::INT, "flags"));
    mi_flags.arguments.push_back(PropertyInfo(Variant::STRING, "group"));
    mi_flags.arguments.push_back(PropertyInfo(Variant::STRING, "method"));
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group_flags", &SceneTree::_call_group_flags, mi_flags);

    ClassDB::bind_method("notify_group_flags", &SceneTree::notify_group_flags);
    ClassDB::bind_method("set_group_flags", &SceneTree::set_group_flags);

    MethodInfo mi_group("call_group");
    mi_group.arguments.push_back(PropertyInfo(Variant::STRING, "group"));
    mi_group.arguments.push_back(PropertyInfo(Variant::STRING, "method"));
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group", &SceneTree::_call_group, mi_group);

    ClassDB::bind_method("notify_group", &SceneTree::notify_group);
    ClassDB::bind_method("set_group", &SceneTree::set_group);
    ClassDB::bind_method("get_nodes_in_group", &SceneTree::_get_nodes_in_group);
    ClassDB::bind_method("set_current_scene", &SceneTree::set_current_scene);
    ClassDB::bind_method("get_current_scene", &SceneTree::get_current_scene);
    ClassDB::bind_method("change_scene", &SceneTree::change_scene);
    ClassDB::bind_method("change_scene_to", &SceneTree::change_scene_to);
    ClassDB::bind_method("reload_current_scene", &SceneTree::reload_current_scene);
    ClassDB::bind_method("_change_scene", &SceneTree::_change_scene);
    ClassDB::bind_method("set_use_font_oversampling", &SceneTree::set_use_font_oversampling);
    ClassDB::bind_method("is_using_font_oversampling", &SceneTree::is_using_font_oversampling);

    const char* cls = "SceneTree";
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "auto_accept_quit"), "set_auto_accept_quit",
                          "is_auto_accept_quit");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "quit_on_go_back"), "set_quit_on_go_back",
                          "is_quit_on_go_back");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_collisions_hint"), "set_debug_collisions_hint",
                          "is_debugging_collisions_hint");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "debug_navigation_hint"), "set_debug_navigation_hint",
                          "is_debugging_navigation_hint");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "paused"), "set_pause", "is_paused");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_font_oversampling"), "set_use_font_oversampling",
                          "is_using_font_oversampling");
    ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "edited_scene_root", PROPERTY_HINT_RESOURCE_TYPE, "Node", 0),
                          "set_edited_scene_root", "get_edited_scene_root");
    ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "current_scene", PROPERTY_HINT_RESOURCE_TYPE, "Node", 0),
                          "set_current_scene", "get_current_scene");
    ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "root", PROPERTY_HINT_RESOURCE_TYPE, "Node", 0), "",
                          "get_root");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "physics_interpolation"),
                          "set_physics_interpolation_enabled", "is_physics_interpolation_enabled");

    const PropertyInfo node_arg(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node");
    ClassDB::add_signal(cls, MethodInfo("tree_changed"));
    ClassDB::add_signal(cls, MethodInfo("node_added", node_arg));
    ClassDB::add_signal(cls, MethodInfo("node_removed", node_arg));
    ClassDB::add_signal(cls, MethodInfo("node_renamed", node_arg));
    ClassDB::add_signal(cls, MethodInfo("screen_resized"));
    ClassDB::add_signal(cls, MethodInfo("node_configuration_warning_changed", node_arg));
    ClassDB::add_signal(cls, MethodInfo("idle_frame"));
    ClassDB::add_signal(cls, MethodInfo("physics_frame"));
    ClassDB::add_signal(cls, MethodInfo("files_dropped", PropertyInfo(Variant::POOL_STRING_ARRAY, "files"),
                                        PropertyInfo(Variant::INT, "screen")));
    ClassDB::add_signal(cls, MethodInfo("global_menu_action",
                                        PropertyInfo(Variant::NIL, "id", PROPERTY_HINT_NONE, "",
                                                     PROPERTY_USAGE_ANY_TYPE),
                                        PropertyInfo(Variant::NIL, "meta", PROPERTY_HINT_NONE, "",
                                                     PROPERTY_USAGE_ANY_TYPE)));

    BIND_CONSTANT(GROUP_CALL_DEFAULT);
    BIND_CONSTANT(GROUP_CALL_REVERSE);
    BIND_CONSTANT(GROUP_CALL_REALTIME);
    BIND_CONSTANT(GROUP_CALL_UNIQUE);
    BIND_CONSTANT(STRETCH_MODE_DISABLED);
    BIND_CONSTANT(STRETCH_MODE_2D);
    BIND_CONSTANT(STRETCH_MODE_VIEWPORT);
    BIND_CONSTANT(STRETCH_ASPECT_IGNORE);
    BIND_CONSTANT(STRETCH_ASPECT_KEEP);
    BIND_CONSTANT(STRETCH_ASPECT_KEEP_WIDTH);
    BIND_CONSTANT(STRETCH_ASPECT_KEEP_HEIGHT);
    BIND_CONSTANT(STRETCH_ASPECT_EXPAND);
}
