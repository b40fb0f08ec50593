// What Node registers with the class database: its naming settings,
// methods, properties, constants and signals, in registration order.

#include "core/class_db.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

namespace {

void node_bind_settings() {
    struct NamingSetting {
        const char* key;
        const char* hint;
    };
    const NamingSetting settings[] = {
        {"node/name_num_separator", "None,Space,Underscore,Dash"},
        {"node/name_casing", "PascalCase,camelCase,snake_case"},
    };
    for (const NamingSetting& s : settings) {
        _GLOBAL_DEF(s.key, 0);
        if (ProjectSettings* ps = ProjectSettings::get_singleton()) {
            ps->set_custom_property_info(s.key, PropertyInfo(Variant::INT, s.key, PROPERTY_HINT_ENUM, s.hint));
        }
    }
}

} // namespace

void Node::_bind_methods() {
    node_bind_settings();

    ClassDB::bind_method("add_child_below_node", &Node::_add_child_below_node_bind, false);
    ClassDB::bind_method("set_name", &Node::set_name);
    ClassDB::bind_method("get_name", &Node::get_name);
    ClassDB::bind_method("add_child", &Node::_add_child_bind, false);
    ClassDB::bind_method("remove_child", &Node::remove_child);
    ClassDB::bind_method("get_child_count", &Node::get_child_count);
    ClassDB::bind_method("get_children", &Node::_get_children);
    ClassDB::bind_method("get_child", &Node::get_child);
    ClassDB::bind_method("has_node", &Node::has_node);
    ClassDB::bind_method("get_node", &Node::get_node);
    ClassDB::bind_method("get_node_or_null", &Node::get_node_or_null);
    ClassDB::bind_method("get_parent", &Node::get_parent);
    ClassDB::bind_method("find_node", &Node::find_node, true, true);
    ClassDB::bind_method("find_parent", &Node::find_parent);
    ClassDB::bind_method("has_node_and_resource", &Node::has_node_and_resource);
    ClassDB::bind_method("get_node_and_resource", &Node::_get_node_and_resource);
    ClassDB::bind_method("is_inside_tree", &Node::is_inside_tree);
    ClassDB::bind_method("is_a_parent_of", &Node::is_a_parent_of);
    ClassDB::bind_method("is_greater_than", &Node::is_greater_than);
    ClassDB::bind_method("get_path", &Node::get_path);
    ClassDB::bind_method("get_path_to", &Node::get_path_to);
    ClassDB::bind_method("add_to_group", &Node::add_to_group, false);
    ClassDB::bind_method("remove_from_group", &Node::remove_from_group);
    ClassDB::bind_method("is_in_group", &Node::is_in_group);
    ClassDB::bind_method("move_child", &Node::move_child);
    ClassDB::bind_method("get_groups", &Node::_get_groups);
    ClassDB::bind_method("raise", &Node::raise);
    ClassDB::bind_method("set_owner", &Node::set_owner);
    ClassDB::bind_method("get_owner", &Node::get_owner);
    ClassDB::bind_method("remove_and_skip", &Node::remove_and_skip);
    ClassDB::bind_method("get_index", &Node::get_index);
    ClassDB::bind_method("print_tree", &Node::print_tree);
    ClassDB::bind_method("print_tree_pretty", &Node::print_tree_pretty);
    ClassDB::bind_method("set_filename", &Node::set_filename);
    ClassDB::bind_method("get_filename", &Node::get_filename);
    ClassDB::bind_method("propagate_notification", &Node::propagate_notification);
    ClassDB::bind_method("propagate_call", &Node::propagate_call, Array(), false);
    ClassDB::bind_method("set_physics_process", &Node::set_physics_process);
    ClassDB::bind_method("get_physics_process_delta_time", &Node::get_physics_process_delta_time);
    ClassDB::bind_method("is_physics_processing", &Node::is_physics_processing);
    ClassDB::bind_method("get_process_delta_time", &Node::get_process_delta_time);
    ClassDB::bind_method("set_process", &Node::set_process);
    ClassDB::bind_method("set_process_priority", &Node::set_process_priority);
    ClassDB::bind_method("get_process_priority", &Node::get_process_priority);
    ClassDB::bind_method("is_processing", &Node::is_processing);
    ClassDB::bind_method("set_process_input", &Node::set_process_input);
    ClassDB::bind_method("is_processing_input", &Node::is_processing_input);
    ClassDB::bind_method("set_process_unhandled_input", &Node::set_process_unhandled_input);
    ClassDB::bind_method("is_processing_unhandled_input", &Node::is_processing_unhandled_input);
    ClassDB::bind_method("set_process_unhandled_key_input", &Node::set_process_unhandled_key_input);
    ClassDB::bind_method("is_processing_unhandled_key_input", &Node::is_processing_unhandled_key_input);
    ClassDB::bind_method("set_pause_mode", &Node::set_pause_mode);
    ClassDB::bind_method("get_pause_mode", &Node::get_pause_mode);
    ClassDB::bind_method("can_process", &Node::can_process);
    ClassDB::bind_method("print_stray_nodes", &Node::_print_stray_nodes_bind);
    ClassDB::bind_method("get_position_in_parent", &Node::get_position_in_parent);
    ClassDB::bind_method("set_display_folded", &Node::set_display_folded);
    ClassDB::bind_method("is_displayed_folded", &Node::is_displayed_folded);
    ClassDB::bind_method("set_process_internal", &Node::set_process_internal);
    ClassDB::bind_method("is_processing_internal", &Node::is_processing_internal);
    ClassDB::bind_method("set_physics_process_internal", &Node::set_physics_process_internal);
    ClassDB::bind_method("is_physics_processing_internal", &Node::is_physics_processing_internal);
    ClassDB::bind_method("set_physics_interpolation_mode", &Node::set_physics_interpolation_mode);
    ClassDB::bind_method("get_physics_interpolation_mode", &Node::get_physics_interpolation_mode);
    ClassDB::bind_method("is_physics_interpolated", &Node::is_physics_interpolated);
    ClassDB::bind_method("is_physics_interpolated_and_enabled", &Node::is_physics_interpolated_and_enabled);
    ClassDB::bind_method("reset_physics_interpolation", &Node::reset_physics_interpolation);
    ClassDB::bind_method("get_tree", &Node::get_tree);
    ClassDB::bind_method("create_tween", &Node::create_tween);
    ClassDB::bind_method("duplicate", &Node::_duplicate_bind,
                         int(DUPLICATE_SIGNALS | DUPLICATE_GROUPS | DUPLICATE_SCRIPTS | DUPLICATE_USE_INSTANCING));
    ClassDB::bind_method("replace_by", &Node::replace_by, false);
    ClassDB::bind_method("set_scene_instance_load_placeholder", &Node::set_scene_instance_load_placeholder);
    ClassDB::bind_method("get_scene_instance_load_placeholder", &Node::get_scene_instance_load_placeholder);
    ClassDB::bind_method("get_viewport", &Node::get_viewport);
    ClassDB::bind_method("queue_free", &Node::queue_delete);
    ClassDB::bind_method("request_ready", &Node::request_ready);
    ClassDB::bind_method("set_network_master", &Node::set_network_master, true);
    ClassDB::bind_method("get_network_master", &Node::get_network_master);
    ClassDB::bind_method("rpc_config", &Node::rpc_config);
    ClassDB::bind_method("rset_config", &Node::rset_config);
    {
        MethodInfo mi_rpc("rpc");
        mi_rpc.arguments.push_back(PropertyInfo(Variant::STRING, "method"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc", &Node::_rpc_bind, mi_rpc);
        MethodInfo mi_rpc_unreliable("rpc_unreliable");
        mi_rpc_unreliable.arguments.push_back(PropertyInfo(Variant::STRING, "method"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_unreliable", &Node::_rpc_unreliable_bind,
                                    mi_rpc_unreliable);
        MethodInfo mi_rpc_id("rpc_id");
        mi_rpc_id.arguments.push_back(PropertyInfo(Variant::INT, "peer_id"));
        mi_rpc_id.arguments.push_back(PropertyInfo(Variant::STRING, "method"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_id", &Node::_rpc_id_bind, mi_rpc_id);
        MethodInfo mi_rpc_unreliable_id("rpc_unreliable_id");
        mi_rpc_unreliable_id.arguments.push_back(PropertyInfo(Variant::INT, "peer_id"));
        mi_rpc_unreliable_id.arguments.push_back(PropertyInfo(Variant::STRING, "method"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_unreliable_id", &Node::_rpc_unreliable_id_bind,
                                    mi_rpc_unreliable_id);
    }
    ClassDB::bind_method("rset", &Node::rset);
    ClassDB::bind_method("rset_id", &Node::rset_id);
    ClassDB::bind_method("rset_unreliable", &Node::rset_unreliable);
    ClassDB::bind_method("rset_unreliable_id", &Node::rset_unreliable_id);

    ClassDB::bind_method("_set_editor_description", &Node::_set_editor_description);
    ClassDB::bind_method("_get_editor_description", &Node::_get_editor_description);
    ClassDB::add_property("Node",
                          PropertyInfo(Variant::STRING, "editor_description", PROPERTY_HINT_MULTILINE_TEXT, "",
                                       PROPERTY_USAGE_EDITOR | (1 << 20)),
                          "_set_editor_description", "_get_editor_description");
    ClassDB::bind_method("_set_import_path", &Node::_set_import_path);
    ClassDB::bind_method("_get_import_path", &Node::_get_import_path);
    ClassDB::add_property("Node",
                          PropertyInfo(Variant::NODE_PATH, "_import_path", PROPERTY_HINT_NONE, "",
                                       PROPERTY_USAGE_NOEDITOR | (1 << 20)),
                          "_set_import_path", "_get_import_path");
    ClassDB::bind_method("set_unique_name_in_owner", &Node::set_unique_name_in_owner);
    ClassDB::bind_method("is_unique_name_in_owner", &Node::is_unique_name_in_owner);

    ClassDB::bind_method("update_configuration_warning", &Node::update_configuration_warning);

    const int notifications[] = {
        NOTIFICATION_ENTER_TREE, NOTIFICATION_EXIT_TREE, NOTIFICATION_MOVED_IN_PARENT, NOTIFICATION_READY,
        NOTIFICATION_PAUSED, NOTIFICATION_UNPAUSED, NOTIFICATION_PHYSICS_PROCESS, NOTIFICATION_PROCESS,
        NOTIFICATION_PARENTED, NOTIFICATION_UNPARENTED, NOTIFICATION_INSTANCED, NOTIFICATION_DRAG_BEGIN,
        NOTIFICATION_DRAG_END, NOTIFICATION_PATH_CHANGED, NOTIFICATION_INTERNAL_PROCESS,
        NOTIFICATION_INTERNAL_PHYSICS_PROCESS, NOTIFICATION_POST_ENTER_TREE,
        NOTIFICATION_RESET_PHYSICS_INTERPOLATION};
    const char* notification_names[] = {
        "NOTIFICATION_ENTER_TREE", "NOTIFICATION_EXIT_TREE", "NOTIFICATION_MOVED_IN_PARENT",
        "NOTIFICATION_READY", "NOTIFICATION_PAUSED", "NOTIFICATION_UNPAUSED", "NOTIFICATION_PHYSICS_PROCESS",
        "NOTIFICATION_PROCESS", "NOTIFICATION_PARENTED", "NOTIFICATION_UNPARENTED", "NOTIFICATION_INSTANCED",
        "NOTIFICATION_DRAG_BEGIN", "NOTIFICATION_DRAG_END", "NOTIFICATION_PATH_CHANGED",
        "NOTIFICATION_INTERNAL_PROCESS", "NOTIFICATION_INTERNAL_PHYSICS_PROCESS", "NOTIFICATION_POST_ENTER_TREE",
        "NOTIFICATION_RESET_PHYSICS_INTERPOLATION"};
    for (size_t i = 0; i < std::size(notifications); i++) {
        ClassDB::bind_integer_constant("Node", StringName(), notification_names[i], notifications[i]);
    }

    // The window notifications of the main loop reach nodes too.
    const struct {
        const char* name;
        int value;
    } wm_constants[] = {
        {"NOTIFICATION_WM_MOUSE_ENTER", MainLoop::NOTIFICATION_WM_MOUSE_ENTER},
        {"NOTIFICATION_WM_MOUSE_EXIT", MainLoop::NOTIFICATION_WM_MOUSE_EXIT},
        {"NOTIFICATION_WM_FOCUS_IN", MainLoop::NOTIFICATION_WM_FOCUS_IN},
        {"NOTIFICATION_WM_FOCUS_OUT", MainLoop::NOTIFICATION_WM_FOCUS_OUT},
        {"NOTIFICATION_WM_QUIT_REQUEST", MainLoop::NOTIFICATION_WM_QUIT_REQUEST},
        {"NOTIFICATION_WM_GO_BACK_REQUEST", MainLoop::NOTIFICATION_WM_GO_BACK_REQUEST},
        {"NOTIFICATION_WM_UNFOCUS_REQUEST", MainLoop::NOTIFICATION_WM_UNFOCUS_REQUEST},
        {"NOTIFICATION_OS_MEMORY_WARNING", MainLoop::NOTIFICATION_OS_MEMORY_WARNING},
        {"NOTIFICATION_TRANSLATION_CHANGED", MainLoop::NOTIFICATION_TRANSLATION_CHANGED},
        {"NOTIFICATION_WM_ABOUT", MainLoop::NOTIFICATION_WM_ABOUT},
        {"NOTIFICATION_CRASH", MainLoop::NOTIFICATION_CRASH},
        {"NOTIFICATION_OS_IME_UPDATE", MainLoop::NOTIFICATION_OS_IME_UPDATE},
        {"NOTIFICATION_APP_RESUMED", MainLoop::NOTIFICATION_APP_RESUMED},
        {"NOTIFICATION_APP_PAUSED", MainLoop::NOTIFICATION_APP_PAUSED},
        {"PAUSE_MODE_INHERIT", PAUSE_MODE_INHERIT},
        {"PAUSE_MODE_STOP", PAUSE_MODE_STOP},
        {"PAUSE_MODE_PROCESS", PAUSE_MODE_PROCESS},
        {"PHYSICS_INTERPOLATION_MODE_INHERIT", PHYSICS_INTERPOLATION_MODE_INHERIT},
        {"PHYSICS_INTERPOLATION_MODE_OFF", PHYSICS_INTERPOLATION_MODE_OFF},
        {"PHYSICS_INTERPOLATION_MODE_ON", PHYSICS_INTERPOLATION_MODE_ON},
        {"DUPLICATE_SIGNALS", DUPLICATE_SIGNALS},
        {"DUPLICATE_GROUPS", DUPLICATE_GROUPS},
        {"DUPLICATE_SCRIPTS", DUPLICATE_SCRIPTS},
        {"DUPLICATE_USE_INSTANCING", DUPLICATE_USE_INSTANCING},
    };
    for (const auto& c : wm_constants) ClassDB::bind_integer_constant("Node", StringName(), c.name, c.value);

    ClassDB::add_signal("Node", MethodInfo("ready"));
    ClassDB::add_signal("Node", MethodInfo("renamed"));
    ClassDB::add_signal("Node", MethodInfo("tree_entered"));
    ClassDB::add_signal("Node", MethodInfo("tree_exiting"));
    ClassDB::add_signal("Node", MethodInfo("tree_exited"));
    ClassDB::add_signal("Node", MethodInfo("child_entered_tree", PropertyInfo(Variant::OBJECT, "node",
                                                                               PROPERTY_HINT_NONE, "",
                                                                               PROPERTY_USAGE_DEFAULT, "Node")));
    ClassDB::add_signal("Node", MethodInfo("child_exiting_tree", PropertyInfo(Variant::OBJECT, "node",
                                                                               PROPERTY_HINT_NONE, "",
                                                                               PROPERTY_USAGE_DEFAULT, "Node")));

    ClassDB::add_property("Node",
                          PropertyInfo(Variant::INT, "pause_mode", PROPERTY_HINT_ENUM, "Inherit,Stop,Process"),
                          "set_pause_mode", "get_pause_mode");
    ClassDB::add_property("Node",
                          PropertyInfo(Variant::INT, "physics_interpolation_mode", PROPERTY_HINT_ENUM,
                                       "Inherit,Off,On"),
                          "set_physics_interpolation_mode", "get_physics_interpolation_mode");
    ClassDB::add_property("Node", PropertyInfo(Variant::STRING, "name", PROPERTY_HINT_NONE, "", 0), "set_name",
                          "get_name");
    ClassDB::add_property("Node",
                          PropertyInfo(Variant::BOOL, "unique_name_in_owner", PROPERTY_HINT_NONE, "",
                                       PROPERTY_USAGE_NOEDITOR),
                          "set_unique_name_in_owner", "is_unique_name_in_owner");
    ClassDB::add_property("Node", PropertyInfo(Variant::STRING, "filename", PROPERTY_HINT_NONE, "", 0),
                          "set_filename", "get_filename");
    ClassDB::add_property("Node", PropertyInfo(Variant::OBJECT, "owner", PROPERTY_HINT_RESOURCE_TYPE, "Node", 0),
                          "set_owner", "get_owner");
    ClassDB::add_property("Node", PropertyInfo(Variant::INT, "process_priority"), "set_process_priority",
                          "get_process_priority");
}
