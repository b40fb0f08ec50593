#pragma once

// The scene layer's names, interned once: the signals scene classes emit or
// connect to, the script callbacks and methods they call by name, a few
// properties, theme items and resource entries, two path elements and one
// node path. Scene registration builds the table before any scene class is
// registered and frees it as its last step; readers go through
// get_singleton() in between.

#include "core/node_path.h"
#include "core/string_name.h"

class SceneStringNames {
public:
    static SceneStringNames* singleton;
    static SceneStringNames* get_singleton() { return singleton; }

    // Scene registration and unregistration call these.
    static void create();
    static void free();

    SceneStringNames();
    ~SceneStringNames();

    StringName _estimate_cost;
    StringName _compute_cost;
    StringName resized;
    StringName dot;
    StringName dot_dot;
    StringName draw;
    StringName hide;
    StringName visibility_changed;
    StringName input_event;
    StringName _input_event;
    StringName gui_input;
    StringName _gui_input;
    StringName item_rect_changed;
    StringName tree_entered;
    StringName tree_exiting;
    StringName tree_exited;
    StringName ready;
    StringName child_entered_tree;
    StringName child_exiting_tree;
    StringName size_flags_changed;
    StringName minimum_size_changed;
    StringName sleeping_state_changed;
    StringName line_separation;
    StringName mouse_entered;
    StringName mouse_exited;
    StringName focus_entered;
    StringName focus_exited;
    StringName sort_children;
    StringName finished;
    StringName loop_finished;
    StringName step_finished;
    StringName animation_finished;
    StringName animation_changed;
    StringName animation_started;
    StringName body_shape_entered;
    StringName body_entered;
    StringName body_shape_exited;
    StringName body_exited;
    StringName area_shape_entered;
    StringName area_shape_exited;
    StringName _body_inout;
    StringName _area_inout;
    StringName _physics_process;
    StringName _process;
    StringName _enter_world;
    StringName _exit_world;
    StringName _enter_tree;
    StringName _exit_tree;
    StringName _draw;
    StringName _input;
    StringName _ready;
    StringName _unhandled_input;
    StringName _unhandled_key_input;
    StringName _pressed;
    StringName _toggled;
    StringName _clips_input;
    StringName has_point;
    StringName get_drag_data;
    StringName can_drop_data;
    StringName drop_data;
    StringName screen_entered;
    StringName screen_exited;
    StringName viewport_entered;
    StringName viewport_exited;
    StringName _body_enter_tree;
    StringName _body_exit_tree;
    StringName _area_enter_tree;
    StringName _area_exit_tree;
    StringName area_entered;
    StringName area_exited;
    StringName _get_minimum_size;
    StringName _mouse_enter;
    StringName _mouse_exit;
    StringName frame_changed;
    StringName playback_active;
    StringName blend_times;
    NodePath parent_path;
    StringName default_name;
    StringName output;
    StringName parameters_base_path;
    StringName tracks_changed;
};
