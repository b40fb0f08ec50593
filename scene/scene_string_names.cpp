#include "scene/scene_string_names.h"

#include "core/os/memory.h"

SceneStringNames* SceneStringNames::singleton = nullptr;

// A second registration (tests register the layer more than once) keeps
// the table it finds.
void SceneStringNames::create() {
    if (!singleton) singleton = memnew(SceneStringNames);
}

// The destructor runs, then the memory goes back to the allocator.
void SceneStringNames::free() {
    if (!singleton) return;
    memdelete(singleton);
    singleton = nullptr;
}

// Interned as static texts but for "parameters/" and "tracks_changed",
// whose entries keep a copy of their text, and the node path "..".
SceneStringNames::SceneStringNames() :
        _estimate_cost(StaticCString::create("_estimate_cost")),
        _compute_cost(StaticCString::create("_compute_cost")),
        resized(StaticCString::create("resized")),
        dot(StaticCString::create(".")),
        dot_dot(StaticCString::create("..")),
        draw(StaticCString::create("draw")),
        hide(StaticCString::create("hide")),
        visibility_changed(StaticCString::create("visibility_changed")),
        input_event(StaticCString::create("input_event")),
        _input_event(StaticCString::create("_input_event")),
        gui_input(StaticCString::create("gui_input")),
        _gui_input(StaticCString::create("_gui_input")),
        item_rect_changed(StaticCString::create("item_rect_changed")),
        tree_entered(StaticCString::create("tree_entered")),
        tree_exiting(StaticCString::create("tree_exiting")),
        tree_exited(StaticCString::create("tree_exited")),
        ready(StaticCString::create("ready")),
        child_entered_tree(StaticCString::create("child_entered_tree")),
        child_exiting_tree(StaticCString::create("child_exiting_tree")),
        size_flags_changed(StaticCString::create("size_flags_changed")),
        minimum_size_changed(StaticCString::create("minimum_size_changed")),
        sleeping_state_changed(StaticCString::create("sleeping_state_changed")),
        line_separation(StaticCString::create("line_separation")),
        mouse_entered(StaticCString::create("mouse_entered")),
        mouse_exited(StaticCString::create("mouse_exited")),
        focus_entered(StaticCString::create("focus_entered")),
        focus_exited(StaticCString::create("focus_exited")),
        sort_children(StaticCString::create("sort_children")),
        finished(StaticCString::create("finished")),
        loop_finished(StaticCString::create("loop_finished")),
        step_finished(StaticCString::create("step_finished")),
        animation_finished(StaticCString::create("animation_finished")),
        animation_changed(StaticCString::create("animation_changed")),
        animation_started(StaticCString::create("animation_started")),
        body_shape_entered(StaticCString::create("body_shape_entered")),
        body_entered(StaticCString::create("body_entered")),
        body_shape_exited(StaticCString::create("body_shape_exited")),
        body_exited(StaticCString::create("body_exited")),
        area_shape_entered(StaticCString::create("area_shape_entered")),
        area_shape_exited(StaticCString::create("area_shape_exited")),
        _body_inout(StaticCString::create("_body_inout")),
        _area_inout(StaticCString::create("_area_inout")),
        _physics_process(StaticCString::create("_physics_process")),
        _process(StaticCString::create("_process")),
        _enter_world(StaticCString::create("_enter_world")),
        _exit_world(StaticCString::create("_exit_world")),
        _enter_tree(StaticCString::create("_enter_tree")),
        _exit_tree(StaticCString::create("_exit_tree")),
        _draw(StaticCString::create("_draw")),
        _input(StaticCString::create("_input")),
        _ready(StaticCString::create("_ready")),
        _unhandled_input(StaticCString::create("_unhandled_input")),
        _unhandled_key_input(StaticCString::create("_unhandled_key_input")),
        _pressed(StaticCString::create("_pressed")),
        _toggled(StaticCString::create("_toggled")),
        _clips_input(StaticCString::create("_clips_input")),
        has_point(StaticCString::create("has_point")),
        get_drag_data(StaticCString::create("get_drag_data")),
        can_drop_data(StaticCString::create("can_drop_data")),
        drop_data(StaticCString::create("drop_data")),
        screen_entered(StaticCString::create("screen_entered")),
        screen_exited(StaticCString::create("screen_exited")),
        viewport_entered(StaticCString::create("viewport_entered")),
        viewport_exited(StaticCString::create("viewport_exited")),
        _body_enter_tree(StaticCString::create("_body_enter_tree")),
        _body_exit_tree(StaticCString::create("_body_exit_tree")),
        _area_enter_tree(StaticCString::create("_area_enter_tree")),
        _area_exit_tree(StaticCString::create("_area_exit_tree")),
        area_entered(StaticCString::create("area_entered")),
        area_exited(StaticCString::create("area_exited")),
        _get_minimum_size(StaticCString::create("_get_minimum_size")),
        _mouse_enter(StaticCString::create("_mouse_enter")),
        _mouse_exit(StaticCString::create("_mouse_exit")),
        frame_changed(StaticCString::create("frame_changed")),
        playback_active(StaticCString::create("playback/active")),
        blend_times(StaticCString::create("blend_times")),
        parent_path(".."),
        default_name(StaticCString::create("default")),
        output(StaticCString::create("output")),
        parameters_base_path("parameters/"),
        tracks_changed("tracks_changed") {
}

SceneStringNames::~SceneStringNames() = default;
