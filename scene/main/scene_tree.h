#pragma once

// SceneTree: the scene layer's main loop. It owns the root viewport under
// which every scene node lives, the group table and group calls, the
// deletion queue, pause and quit state, scene-tree timers and tweens, the
// current scene and the stretch of the root viewport. The frame loop calls
// `iteration` once per physics step and `idle` once per frame; both answer
// whether the run should end.
//
// Files by concern: scene_tree.cpp (construction, settings, lifetime),
// scene_tree_steps.cpp (frame steps, deletion queue), scene_tree_groups.cpp
// (group table and group calls), scene_tree_input.cpp (input dispatch),
// scene_tree_timers.cpp (timers and tweens), scene_tree_scene.cpp (scene
// changes), scene_tree_stretch.cpp (root rectangle) and scene_tree_bind.cpp.

#include "core/color.h"
#include "core/list.h"
#include "core/map.h"
#include "core/math/vector2.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/self_list.h"
#include "core/set.h"
#include "scene/main/scene_tree_timer.h"

class Node;
class Viewport;
class PackedScene;
class SceneTreeTween;

// One group of the tree: its members and whether their order is stale. The
// record's address is stable while the group exists; members keep it.
struct SceneTreeGroup {
    Vector<Node*> nodes;
    bool changed = false;
};

class SceneTree : public MainLoop {
    ORVCLASS(SceneTree, MainLoop);

public:
    typedef SceneTreeGroup Group;
    typedef void (*IdleCallback)();

    enum StretchMode {
        STRETCH_MODE_DISABLED = 0,
        STRETCH_MODE_2D = 1,
        STRETCH_MODE_VIEWPORT = 2,
    };

    enum StretchAspect {
        STRETCH_ASPECT_IGNORE = 0,
        STRETCH_ASPECT_KEEP = 1,
        STRETCH_ASPECT_KEEP_WIDTH = 2,
        STRETCH_ASPECT_KEEP_HEIGHT = 3,
        STRETCH_ASPECT_EXPAND = 4,
    };

    enum GroupCallFlags {
        GROUP_CALL_DEFAULT = 0,
        GROUP_CALL_REVERSE = 1,
        GROUP_CALL_REALTIME = 2,
        GROUP_CALL_UNIQUE = 4,
        GROUP_CALL_MULTILEVEL = 8,
    };

    // A merged group call: one per group and method until the next flush.
    struct UGCall {
        StringName group;
        StringName call;
        bool operator<(const UGCall& p_other) const {
            return group == p_other.group ? call < p_other.call : group < p_other.group;
        }
    };

    static constexpr int MAX_IDLE_CALLBACKS = 256;

private:
    // Guards only the deletion queue: other threads may queue deletions.
    Mutex tree_mutex;

    Viewport* root = nullptr;

    float physics_process_time = 0;
    float idle_process_time = 0;
    bool accept_quit = true;
    bool quit_on_go_back = true;
    bool paused = false;

    Map<StringName, Group> group_map;
    bool quit_requested = false;
    bool input_handled = false;
    bool physics_interpolation_enabled = false;

    Size2 last_screen_size;
    StringName tree_changed_name = "tree_changed";
    StringName node_added_name = "node_added";
    StringName node_removed_name = "node_removed";
    StringName node_renamed_name = "node_renamed";

    bool use_font_oversampling = false;
    int64_t current_frame = 0;
    int64_t current_event = 0;
    int32_t node_count = 0;

    int32_t call_lock = 0;
    Set<Node*> call_skip;
    // Counts members leaving any group and nodes leaving the tree. While it
    // stands still, every node of a pass's copy is still a member with its
    // switch on, so the pass need not look at each node's state.
    uint32_t member_leaves = 0;

    StretchMode stretch_mode = STRETCH_MODE_DISABLED;
    StretchAspect stretch_aspect = STRETCH_ASPECT_IGNORE;
    int32_t stretch_min_width = 0;
    int32_t stretch_min_height = 0;
    float stretch_shrink = 1.0f;

    List<ObjectID> delete_queue;

    Map<UGCall, Vector<Variant>> unique_group_calls;
    bool ugc_locked = false;

    Node* current_scene = nullptr;

    Color debug_collisions_color;
    Color debug_collision_contact_color;
    Color debug_navigation_color;
    Color debug_navigation_disabled_color;
    int32_t collision_debug_contacts = 0;

    List<Ref<SceneTreeTimer>> timers;
    List<Ref<SceneTreeTween>> tweens;

    bool multiplayer_poll = true;

    // Nodes waiting for their transform-changed notification; 3D nodes add
    // their own entry when their global transform changes.
    SelfList<Node>::List transform_change_list;

    static SceneTree* singleton;
    static IdleCallback idle_callbacks[MAX_IDLE_CALLBACKS];
    static int idle_callback_count;

    friend class Node;

    // --- Lifetime (scene_tree.cpp) -------------------------------------------------------
    void _define_settings_and_configure_root();
    void _load_default_environment();
    void _delete_root();

    // --- Frame steps (scene_tree_steps.cpp) ----------------------------------------------
    void _process_timers(float p_delta);
    void _check_window_size();

    // --- Groups (scene_tree_groups.cpp) --------------------------------------------------
    // The group's members in order (sorting it first when stale), or null
    // for a group that does not exist or has no members.
    Group* _ordered_group(const StringName& p_group, bool p_use_priority);
    void _end_call_lock();
    bool _skipped(Node* p_node) const { return call_skip.size() && call_skip.has(p_node); }
    void _queue_unique_call(const StringName& p_group, const StringName& p_function, const Variant** p_args,
                            int p_argcount);
    Array _get_nodes_in_group(const StringName& p_group);


    // --- Stretch (scene_tree_stretch.cpp) ------------------------------------------------
    void _update_font_oversampling(float p_ratio);
    void _update_root_rect();

    // --- Script interface (scene_tree_bind.cpp) -------------------------------------------
    Variant _call_group_flags(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant _call_group(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    void _set_screen_stretch_bind(int p_mode, int p_aspect, const Vector2& p_minsize, float p_shrink) {
        set_screen_stretch(StretchMode(p_mode), StretchAspect(p_aspect), p_minsize, p_shrink);
    }
    void _quit_bind(int p_exit_code) { quit(p_exit_code); }

protected:
    static void _bind_methods();
    void _notification(int p_notification);

public:
    static SceneTree* get_singleton() { return singleton; }

    // --- Main loop ------------------------------------------------------------------------
    void input_text(const String& p_text) override;
    void input_event(const Ref<InputEvent>& p_event) override;
    void init() override;
    bool iteration(float p_time) override;
    void iteration_end() override;
    bool idle(float p_time) override;
    void finish() override;
    void drop_files(const Vector<String>& p_files, int p_from_screen = 0) override;
    void global_menu_action(const Variant& p_id, const Variant& p_meta) override;

    // --- Lifetime and settings -------------------------------------------------------------
    void quit(int p_exit_code = -1);
    bool is_quit_requested() const { return quit_requested; }
    void set_pause(bool p_enabled);
    bool is_paused() const { return paused; }
    void set_auto_accept_quit(bool p_enable) { accept_quit = p_enable; }
    bool is_auto_accept_quit() const { return accept_quit; }
    void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
    bool is_quit_on_go_back() const { return quit_on_go_back; }
    int64_t get_frame() const { return current_frame; }
    int64_t get_event_count() const { return current_event; }
    int get_node_count() const { return node_count; }
    Viewport* get_root() const { return root; }
    void set_input_as_handled();
    bool is_input_handled();
    void set_physics_interpolation_enabled(bool p_enabled);
    bool is_physics_interpolation_enabled() const { return physics_interpolation_enabled; }
    float get_physics_process_time() const { return physics_process_time; }
    float get_idle_process_time() const { return idle_process_time; }

    // The edited scene and the debug hints have no editor to serve here.
    void set_edited_scene_root(Node*) {}
    Node* get_edited_scene_root() const { return nullptr; }
    void set_debug_collisions_hint(bool) {}
    bool is_debugging_collisions_hint() const { return false; }
    void set_debug_navigation_hint(bool) {}
    bool is_debugging_navigation_hint() const { return false; }
    // The shared debug colours; the debug materials and the contact mesh built
    // in them wait for the material and mesh classes.
    void set_debug_collisions_color(const Color& p_color) { debug_collisions_color = p_color; }
    void set_debug_collision_contact_color(const Color& p_color) { debug_collision_contact_color = p_color; }
    void set_debug_navigation_color(const Color& p_color) { debug_navigation_color = p_color; }
    void set_debug_navigation_disabled_color(const Color& p_color) { debug_navigation_disabled_color = p_color; }
    Color get_debug_collisions_color() const { return debug_collisions_color; }
    Color get_debug_collision_contact_color() const { return debug_collision_contact_color; }
    Color get_debug_navigation_color() const { return debug_navigation_color; }
    Color get_debug_navigation_disabled_color() const { return debug_navigation_disabled_color; }
    int get_collision_debug_contacts() const { return collision_debug_contacts; }

    // Called by Node as the tree changes.
    void tree_changed();
    void node_added(Node* p_node);
    void node_removed(Node* p_node);
    void node_renamed(Node* p_node);

    static void add_idle_callback(IdleCallback p_callback);
    void _call_idle_callbacks();

    // --- Frame steps and deletion ------------------------------------------------------------
    void flush_transform_notifications();
    SelfList<Node>::List& get_transform_change_list() { return transform_change_list; }
    void queue_delete(Object* p_object);
    void _flush_delete_queue();
    void process_tweens(float p_delta, bool p_physics);

    // --- Groups and group calls ----------------------------------------------------------------
    Group* add_to_group(const StringName& p_group, Node* p_node);
    void remove_from_group(const StringName& p_group, Node* p_node);
    bool has_group(const StringName& p_identifier) const { return group_map.has(p_identifier); }
    void make_group_changed(const StringName& p_group);
    void get_nodes_in_group(const StringName& p_group, List<Node*>* p_list);
    void call_group_flags(uint32_t p_call_flags, const StringName& p_group, const StringName& p_function,
                          const Variant& p_arg1 = Variant(), const Variant& p_arg2 = Variant(),
                          const Variant& p_arg3 = Variant(), const Variant& p_arg4 = Variant(),
                          const Variant& p_arg5 = Variant(), const Variant& p_arg6 = Variant(),
                          const Variant& p_arg7 = Variant(), const Variant& p_arg8 = Variant());
    void call_group(const StringName& p_group, const StringName& p_function, const Variant& p_arg1 = Variant(),
                    const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                    const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                    const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                    const Variant& p_arg8 = Variant());
    void notify_group_flags(uint32_t p_call_flags, const StringName& p_group, int p_notification);
    void notify_group(const StringName& p_group, int p_notification);
    void set_group_flags(uint32_t p_call_flags, const StringName& p_group, const String& p_name,
                         const Variant& p_value);
    void set_group(const StringName& p_group, const String& p_name, const Variant& p_value);
    void _notify_group_pause(const StringName& p_group, int p_notification);
    // Hands an input event to the group's members, last first, until one
    // marks the input handled.
    void _call_input_pause(const StringName& p_group, const StringName& p_method,
                           const Ref<InputEvent>& p_input);
    void _flush_ugc();

    // --- Timers and tweens ---------------------------------------------------------------------
    Ref<SceneTreeTimer> create_timer(float p_delay_sec, bool p_process_pause = true);
    Ref<SceneTreeTween> create_tween();
    Array get_processed_tweens();

    // --- Scene changes -----------------------------------------------------------------------
    void set_current_scene(Node* p_scene);
    Node* get_current_scene() const { return current_scene; }
    Error change_scene(const String& p_path);
    Error change_scene_to(const Ref<PackedScene>& p_scene);
    Error reload_current_scene();
    void add_current_scene(Node* p_current);
    void _change_scene(Node* p_to);

    // --- Screen stretch ------------------------------------------------------------------------
    void set_screen_stretch(StretchMode p_mode, StretchAspect p_aspect, const Size2& p_minsize,
                            float p_shrink = 1);
    StretchMode get_stretch_mode() const { return stretch_mode; }
    StretchAspect get_stretch_aspect() const { return stretch_aspect; }
    Size2 get_stretch_min() const { return Size2(float(stretch_min_width), float(stretch_min_height)); }
    float get_stretch_shrink() const { return stretch_shrink; }
    void set_use_font_oversampling(bool p_oversampling);
    bool is_using_font_oversampling() const { return use_font_oversampling; }
    Size2 get_last_screen_size() const { return last_screen_size; }

    void get_argument_options(const StringName& p_function, int p_idx, List<String>* r_options) const override;

    SceneTree();
    ~SceneTree() override;
};

VARIANT_ENUM_CAST(SceneTree::StretchMode);
VARIANT_ENUM_CAST(SceneTree::StretchAspect);
VARIANT_ENUM_CAST(SceneTree::GroupCallFlags);
