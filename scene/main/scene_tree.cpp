// SceneTree construction with the settings it defines, its lifetime (init,
// finish, destruction), quitting, pausing, the main-loop notifications, the
// tree-change notices and the idle callbacks.

#include "scene/main/scene_tree.h"

#include "core/engine.h"
#include "core/io/resource_loader.h"
#include "core/translation.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "core/script_debugger.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"
#include "servers/visual/visual_server.h"

SceneTree* SceneTree::singleton = nullptr;
SceneTree::IdleCallback SceneTree::idle_callbacks[SceneTree::MAX_IDLE_CALLBACKS];
int SceneTree::idle_callback_count = 0;

namespace {

// Defines a setting and attaches its editor description when the project
// settings exist.
Variant scene_tree_define(const char* p_key, const Variant& p_default, bool p_restart = false,
                          PropertyHint p_hint = PROPERTY_HINT_NONE, const char* p_hint_string = nullptr) {
    Variant value = _GLOBAL_DEF(p_key, p_default, p_restart);
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (settings && p_hint_string) {
        settings->set_custom_property_info(p_key, PropertyInfo(p_default.get_type(), p_key, p_hint, p_hint_string));
    }
    return value;
}

Variant scene_tree_read(const char* p_key) {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    return settings ? settings->get(p_key) : Variant();
}

Size2 scene_tree_window_size() {
    OS* os = OS::get_singleton();
    return os ? os->get_window_size() : Size2();
}

} // namespace

SceneTree::SceneTree() {
    if (!singleton) singleton = this;

    debug_collisions_color = scene_tree_define("debug/shapes/collision/shape_color", Color(0.0, 0.6, 0.7, 0.42));
    debug_collision_contact_color =
        scene_tree_define("debug/shapes/collision/contact_color", Color(1.0, 0.2, 0.1, 0.8));
    debug_navigation_color = scene_tree_define("debug/shapes/navigation/geometry_color", Color(0.1, 1.0, 0.7, 0.4));
    debug_navigation_disabled_color =
        scene_tree_define("debug/shapes/navigation/disabled_geometry_color", Color(1.0, 0.7, 0.1, 0.4));
    collision_debug_contacts = scene_tree_define("debug/shapes/collision/max_contacts_displayed", 10000, false,
                                                 PROPERTY_HINT_RANGE, "0,20000,1");
    scene_tree_define("debug/shapes/collision/draw_2d_outlines", true);

    root = memnew(Viewport);
    root->set_name("root");
    root->set_handle_input_locally(false);
    if (root->get_world().is_null()) root->set_world(Ref<World>(memnew(World)));

    set_physics_interpolation_enabled(scene_tree_define("physics/common/physics_interpolation", false));
    if (physics_interpolation_enabled && Engine::get_singleton()) Engine::get_singleton()->set_physics_jitter_fix(0);

    // SEAM: multiplayer_poll is set and a new multiplayer object installed
    // here (and handed to the script debugger after the stretch set-up)
    // once the high-level multiplayer layer exists.
    root->set_as_audio_listener(true);
    root->set_as_audio_listener_2d(true);
    current_scene = nullptr;

    _define_settings_and_configure_root();
    _load_default_environment();

    stretch_mode = STRETCH_MODE_DISABLED;
    stretch_aspect = STRETCH_ASPECT_IGNORE;
    stretch_shrink = 1;
    last_screen_size = scene_tree_window_size();
    _update_root_rect();

    root->set_physics_object_picking(scene_tree_define("physics/common/enable_object_picking", true));
}

void SceneTree::_define_settings_and_configure_root() {
    // SEAM: the atlas settings go to the rendering server with the scenario
    // of the root's 3D world, which does not exist yet; they are defined now
    // so projects keep them.
    scene_tree_define("rendering/quality/reflections/atlas_size", 2048, true, PROPERTY_HINT_RANGE,
                      "0,8192,1,or_greater");
    scene_tree_define("rendering/quality/reflections/atlas_subdiv", 8, true, PROPERTY_HINT_RANGE,
                      "0,32,1,or_greater");

    const int msaa = scene_tree_define("rendering/quality/filters/msaa", 0, false, PROPERTY_HINT_ENUM,
                                       "Disabled,2x,4x,8x,16x,AndroidVR 2x,AndroidVR 4x");
    root->set_msaa(Viewport::MSAA(msaa));
    root->set_use_fxaa(scene_tree_define("rendering/quality/filters/use_fxaa", false));
    root->set_use_debanding(scene_tree_define("rendering/quality/filters/use_debanding", false));
    root->set_sharpen_intensity(scene_tree_read("rendering/quality/filters/sharpen_intensity"));

    scene_tree_define("rendering/quality/depth/hdr", true);
    scene_tree_define("rendering/quality/depth/hdr.mobile", false);
    root->set_hdr(scene_tree_read("rendering/quality/depth/hdr"));

    scene_tree_define("rendering/quality/depth/use_32_bpc_depth", false);
    root->set_use_32_bpc_depth(scene_tree_read("rendering/quality/depth/use_32_bpc_depth"));
}

void SceneTree::_load_default_environment() {
    List<String> exts;
    if (ClassDB::class_exists("Environment")) ResourceLoader::get_recognized_extensions_for_type("Environment", &exts);
    String ext_hint;
    for (const List<String>::Element* E = exts.front(); E; E = E->next()) {
        if (!ext_hint.empty()) ext_hint += ",";
        ext_hint += "*." + E->get();
    }
    const String env_path = _GLOBAL_DEF("rendering/environment/default_environment", "");
    if (ProjectSettings* settings = ProjectSettings::get_singleton()) {
        settings->set_custom_property_info("rendering/environment/default_environment",
                                           PropertyInfo(Variant::STRING, "rendering/environment/default_environment",
                                                        PROPERTY_HINT_FILE, ext_hint, PROPERTY_USAGE_DEFAULT));
    }
    const String path = env_path.strip_edges();
    if (path.empty()) return;
    // SEAM: no 3D world holds a fallback environment yet; a usable one is
    // loaded (so a broken path is still reported) and becomes the root
    // world's fallback once the world exists.
    RES env = ResourceLoader::load(path);
    if (env.is_null() || !env->is_class("Environment")) {
        ERR_PRINT(RTR("Default Environment as specified in Project Settings (Rendering -> Environment -> Default "
                      "Environment) could not be loaded."));
    }
}

void SceneTree::_delete_root() {
    if (!root) return;
    root->_set_tree(nullptr);
    root->_propagate_after_exit_branch(true);
    memdelete(root);
    root = nullptr;
}

SceneTree::~SceneTree() {
    _delete_root();
    if (singleton == this) singleton = nullptr;
}

void SceneTree::init() {
    ERR_FAIL_COND(!root);
    root->_set_tree(this);
    MainLoop::init();
}

void SceneTree::finish() {
    _flush_delete_queue();
    _flush_ugc();
    MainLoop::finish();
    _delete_root();
    _flush_delete_queue();

    for (List<Ref<SceneTreeTimer>>::Element* E = timers.front(); E; E = E->next()) E->get()->release_connections();
    timers.clear();
    for (List<Ref<SceneTreeTween>>::Element* E = tweens.front(); E; E = E->next()) E->get()->clear();
    tweens.clear();
}

void SceneTree::_notification(int p_notification) {
    switch (p_notification) {
        case NOTIFICATION_WM_QUIT_REQUEST:
            if (root) root->propagate_notification(p_notification);
            if (accept_quit) quit_requested = true;
            break;
        case NOTIFICATION_WM_GO_BACK_REQUEST:
            if (root) root->propagate_notification(p_notification);
            if (quit_on_go_back) quit_requested = true;
            break;
        case NOTIFICATION_WM_UNFOCUS_REQUEST:
            notify_group_flags(GROUP_CALL_REALTIME | GROUP_CALL_MULTILEVEL, "input", p_notification);
            if (root) root->propagate_notification(p_notification);
            break;
        case NOTIFICATION_WM_MOUSE_ENTER:
        case NOTIFICATION_WM_MOUSE_EXIT:
        case NOTIFICATION_WM_FOCUS_IN:
        case NOTIFICATION_WM_FOCUS_OUT:
        case NOTIFICATION_OS_MEMORY_WARNING:
        case NOTIFICATION_TRANSLATION_CHANGED:
        case NOTIFICATION_WM_ABOUT:
        case NOTIFICATION_CRASH:
        case NOTIFICATION_OS_IME_UPDATE:
        case NOTIFICATION_APP_RESUMED:
        case NOTIFICATION_APP_PAUSED:
            if (root) root->propagate_notification(p_notification);
            break;
        default:
            break;
    }
}

void SceneTree::quit(int p_exit_code) {
    if (OS* os = OS::get_singleton()) {
        if (p_exit_code >= 0) {
            os->set_exit_code(p_exit_code);
        } else if (!os->is_custom_exit_code()) {
            os->set_exit_code(0);
        }
    }
    quit_requested = true;
}

void SceneTree::set_pause(bool p_enabled) {
    if (p_enabled == paused) return;
    paused = p_enabled;
    // SEAM: the navigation, 3D physics and 2D physics servers are told to
    // stop (set_active with !p_enabled, in that order) once their interfaces
    // have the switch; until then pausing is the nodes' matter.
    if (root) root->propagate_notification(p_enabled ? Node::NOTIFICATION_PAUSED : Node::NOTIFICATION_UNPAUSED);
}

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
    if (p_enabled == physics_interpolation_enabled) return;
    physics_interpolation_enabled = p_enabled;
    // SEAM: the rendering server has no interpolation switch of its own yet;
    // once it has, it is told here (its tick and pre-draw already follow
    // this flag in the frame steps).
}

void SceneTree::set_input_as_handled() {
    input_handled = true;
}

bool SceneTree::is_input_handled() {
    return input_handled;
}

void SceneTree::tree_changed() {
    emit_signal(tree_changed_name);
}

void SceneTree::node_added(Node* p_node) {
    Variant node = p_node;
    const Variant* arg = &node;
    emit_signal(node_added_name, &arg, 1);
}

void SceneTree::node_removed(Node* p_node) {
    if (current_scene == p_node) current_scene = nullptr;
    Variant node = p_node;
    const Variant* arg = &node;
    emit_signal(node_removed_name, &arg, 1);
    member_leaves++;
    if (call_lock > 0) call_skip.insert(p_node);
}

void SceneTree::node_renamed(Node* p_node) {
    Variant node = p_node;
    const Variant* arg = &node;
    emit_signal(node_renamed_name, &arg, 1);
}

void SceneTree::add_idle_callback(IdleCallback p_callback) {
    ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
    idle_callbacks[idle_callback_count++] = p_callback;
}

void SceneTree::_call_idle_callbacks() {
    // Re-read the count: a callback may register another one.
    for (int i = 0; i < idle_callback_count; i++) idle_callbacks[i]();
}
