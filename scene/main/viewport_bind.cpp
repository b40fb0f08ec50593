// The script interface of Viewport: its bound methods, properties, signals
// and constants.

#include "core/class_db.h"
#include "core/os/input_event.h"
#include "scene/main/viewport.h"

namespace {

void bind_viewport_methods() {
    ClassDB::bind_method("set_world_2d", &Viewport::set_world_2d);
    ClassDB::bind_method("get_world_2d", &Viewport::get_world_2d);
    ClassDB::bind_method("find_world_2d", &Viewport::find_world_2d);
    ClassDB::bind_method("set_world", &Viewport::set_world);
    ClassDB::bind_method("get_world", &Viewport::get_world);
    ClassDB::bind_method("find_world", &Viewport::find_world);

    ClassDB::bind_method("set_canvas_transform", &Viewport::set_canvas_transform);
    ClassDB::bind_method("get_canvas_transform", &Viewport::get_canvas_transform);
    ClassDB::bind_method("set_global_canvas_transform", &Viewport::set_global_canvas_transform);
    ClassDB::bind_method("get_global_canvas_transform", &Viewport::get_global_canvas_transform);
    ClassDB::bind_method("get_final_transform", &Viewport::get_final_transform);
    ClassDB::bind_method("get_visible_rect", &Viewport::get_visible_rect);

    ClassDB::bind_method("set_transparent_background", &Viewport::set_transparent_background);
    ClassDB::bind_method("has_transparent_background", &Viewport::has_transparent_background);
    ClassDB::bind_method("_vp_input", &Viewport::_vp_input);
    ClassDB::bind_method("_vp_input_text", &Viewport::_vp_input_text);
    ClassDB::bind_method("_vp_unhandled_input", &Viewport::_vp_unhandled_input);

    ClassDB::bind_method("set_size", &Viewport::set_size);
    ClassDB::bind_method("get_size", &Viewport::get_size);
    ClassDB::bind_method("set_size_override", &Viewport::set_size_override, Size2(-1, -1), Vector2());
    ClassDB::bind_method("get_size_override", &Viewport::get_size_override);
    ClassDB::bind_method("is_size_override_enabled", &Viewport::is_size_override_enabled);
    ClassDB::bind_method("set_size_override_stretch", &Viewport::set_size_override_stretch);
    ClassDB::bind_method("is_size_override_stretch_enabled", &Viewport::is_size_override_stretch_enabled);
    ClassDB::bind_method("set_attach_to_screen_rect", &Viewport::set_attach_to_screen_rect);
    ClassDB::bind_method("set_use_render_direct_to_screen", &Viewport::set_use_render_direct_to_screen);
    ClassDB::bind_method("is_using_render_direct_to_screen", &Viewport::is_using_render_direct_to_screen);
    ClassDB::bind_method("set_use_own_world", &Viewport::set_use_own_world);
    ClassDB::bind_method("is_using_own_world", &Viewport::is_using_own_world);
    ClassDB::bind_method("update_worlds", &Viewport::update_worlds);
    ClassDB::bind_method("get_camera", &Viewport::get_camera);

    ClassDB::bind_method("set_use_arvr", &Viewport::set_use_arvr);
    ClassDB::bind_method("use_arvr", &Viewport::use_arvr);
    ClassDB::bind_method("set_vflip", &Viewport::set_vflip);
    ClassDB::bind_method("get_vflip", &Viewport::get_vflip);
    ClassDB::bind_method("set_clear_mode", &Viewport::set_clear_mode);
    ClassDB::bind_method("get_clear_mode", &Viewport::get_clear_mode);
    ClassDB::bind_method("set_update_mode", &Viewport::set_update_mode);
    ClassDB::bind_method("get_update_mode", &Viewport::get_update_mode);
    ClassDB::bind_method("set_msaa", &Viewport::set_msaa);
    ClassDB::bind_method("get_msaa", &Viewport::get_msaa);
    ClassDB::bind_method("set_use_fxaa", &Viewport::set_use_fxaa);
    ClassDB::bind_method("get_use_fxaa", &Viewport::get_use_fxaa);
    ClassDB::bind_method("set_use_debanding", &Viewport::set_use_debanding);
    ClassDB::bind_method("get_use_debanding", &Viewport::get_use_debanding);
    ClassDB::bind_method("set_sharpen_intensity", &Viewport::set_sharpen_intensity);
    ClassDB::bind_method("get_sharpen_intensity", &Viewport::get_sharpen_intensity);
    ClassDB::bind_method("set_hdr", &Viewport::set_hdr);
    ClassDB::bind_method("get_hdr", &Viewport::get_hdr);
    ClassDB::bind_method("set_use_32_bpc_depth", &Viewport::set_use_32_bpc_depth);
    ClassDB::bind_method("get_use_32_bpc_depth", &Viewport::is_using_32_bpc_depth);
    ClassDB::bind_method("set_usage", &Viewport::set_usage);
    ClassDB::bind_method("get_usage", &Viewport::get_usage);
    ClassDB::bind_method("set_debug_draw", &Viewport::set_debug_draw);
    ClassDB::bind_method("get_debug_draw", &Viewport::get_debug_draw);
    ClassDB::bind_method("get_render_info", &Viewport::get_render_info);
    ClassDB::bind_method("get_viewport_rid", &Viewport::get_viewport_rid);

    ClassDB::bind_method("input", &Viewport::input);
    ClassDB::bind_method("unhandled_input", &Viewport::unhandled_input);
    ClassDB::bind_method("update_canvas_items", &Viewport::update_canvas_items);
    ClassDB::bind_method("set_input_as_handled", &Viewport::set_input_as_handled);
    ClassDB::bind_method("is_input_handled", &Viewport::is_input_handled);
    ClassDB::bind_method("set_handle_input_locally", &Viewport::set_handle_input_locally);
    ClassDB::bind_method("is_handling_input_locally", &Viewport::is_handling_input_locally);
    ClassDB::bind_method("set_disable_input", &Viewport::set_disable_input);
    ClassDB::bind_method("is_input_disabled", &Viewport::is_input_disabled);
    ClassDB::bind_method("get_mouse_position", &Viewport::get_mouse_position);
    ClassDB::bind_method("warp_mouse", &Viewport::warp_mouse);

    ClassDB::bind_method("set_physics_object_picking", &Viewport::set_physics_object_picking);
    ClassDB::bind_method("get_physics_object_picking", &Viewport::get_physics_object_picking);
    ClassDB::bind_method("_process_picking", &Viewport::_process_picking);
    ClassDB::bind_method("_own_world_changed", &Viewport::_own_world_changed);

    ClassDB::bind_method("set_disable_3d", &Viewport::set_disable_3d);
    ClassDB::bind_method("is_3d_disabled", &Viewport::is_3d_disabled);
    ClassDB::bind_method("set_keep_3d_linear", &Viewport::set_keep_3d_linear);
    ClassDB::bind_method("get_keep_3d_linear", &Viewport::get_keep_3d_linear);
    ClassDB::bind_method("set_as_audio_listener", &Viewport::set_as_audio_listener);
    ClassDB::bind_method("is_audio_listener", &Viewport::is_audio_listener);
    ClassDB::bind_method("set_as_audio_listener_2d", &Viewport::set_as_audio_listener_2d);
    ClassDB::bind_method("is_audio_listener_2d", &Viewport::is_audio_listener_2d);
    ClassDB::bind_method("set_snap_controls_to_pixels", &Viewport::set_snap_controls_to_pixels);
    ClassDB::bind_method("is_snap_controls_to_pixels_enabled", &Viewport::is_snap_controls_to_pixels_enabled);
    ClassDB::bind_method("set_shadow_atlas_size", &Viewport::set_shadow_atlas_size);
    ClassDB::bind_method("get_shadow_atlas_size", &Viewport::get_shadow_atlas_size);
    ClassDB::bind_method("set_shadow_atlas_quadrant_subdiv", &Viewport::set_shadow_atlas_quadrant_subdiv);
    ClassDB::bind_method("get_shadow_atlas_quadrant_subdiv", &Viewport::get_shadow_atlas_quadrant_subdiv);
}

void add_viewport_property(const PropertyInfo& p_info, const char* p_setter, const char* p_getter, int p_index = -1) {
    ClassDB::add_property("Viewport", p_info, p_setter, p_getter, p_index);
}

void bind_viewport_properties() {
    const StringName cls = "Viewport";
    add_viewport_property(PropertyInfo(Variant::BOOL, "arvr"), "set_use_arvr", "use_arvr");
    add_viewport_property(PropertyInfo(Variant::VECTOR2, "size"), "set_size", "get_size");
    add_viewport_property(PropertyInfo(Variant::BOOL, "size_override_stretch"), "set_size_override_stretch",
                          "is_size_override_stretch_enabled");
    add_viewport_property(PropertyInfo(Variant::BOOL, "own_world"), "set_use_own_world", "is_using_own_world");
    add_viewport_property(PropertyInfo(Variant::OBJECT, "world", PROPERTY_HINT_RESOURCE_TYPE, "World"), "set_world",
                          "get_world");
    add_viewport_property(PropertyInfo(Variant::OBJECT, "world_2d", PROPERTY_HINT_RESOURCE_TYPE, "World2D", 0),
                          "set_world_2d", "get_world_2d");
    add_viewport_property(PropertyInfo(Variant::BOOL, "transparent_bg"), "set_transparent_background",
                          "has_transparent_background");
    add_viewport_property(PropertyInfo(Variant::BOOL, "handle_input_locally"), "set_handle_input_locally",
                          "is_handling_input_locally");
    ClassDB::add_property_group(cls, "Rendering", "");
    add_viewport_property(
        PropertyInfo(Variant::INT, "msaa", PROPERTY_HINT_ENUM, "Disabled,2x,4x,8x,16x,AndroidVR 2x,AndroidVR 4x"),
        "set_msaa", "get_msaa");
    add_viewport_property(PropertyInfo(Variant::BOOL, "fxaa"), "set_use_fxaa", "get_use_fxaa");
    add_viewport_property(PropertyInfo(Variant::BOOL, "debanding"), "set_use_debanding", "get_use_debanding");
    add_viewport_property(PropertyInfo(Variant::REAL, "sharpen_intensity", PROPERTY_HINT_RANGE, "0,1"),
                          "set_sharpen_intensity", "get_sharpen_intensity");
    add_viewport_property(PropertyInfo(Variant::BOOL, "hdr"), "set_hdr", "get_hdr");
    add_viewport_property(PropertyInfo(Variant::BOOL, "use_32_bpc_depth"), "set_use_32_bpc_depth",
                          "get_use_32_bpc_depth");
    add_viewport_property(PropertyInfo(Variant::BOOL, "disable_3d"), "set_disable_3d", "is_3d_disabled");
    add_viewport_property(PropertyInfo(Variant::BOOL, "keep_3d_linear"), "set_keep_3d_linear", "get_keep_3d_linear");
    add_viewport_property(
        PropertyInfo(Variant::INT, "usage", PROPERTY_HINT_ENUM, "2D,2D Without Sampling,3D,3D Without Effects"),
        "set_usage", "get_usage");
    add_viewport_property(PropertyInfo(Variant::BOOL, "render_direct_to_screen"), "set_use_render_direct_to_screen",
                          "is_using_render_direct_to_screen");
    add_viewport_property(
        PropertyInfo(Variant::INT, "debug_draw", PROPERTY_HINT_ENUM, "Disabled,Unshaded,Overdraw,Wireframe"),
        "set_debug_draw", "get_debug_draw");
    ClassDB::add_property_group(cls, "Render Target", "render_target_");
    add_viewport_property(PropertyInfo(Variant::BOOL, "render_target_v_flip"), "set_vflip", "get_vflip");
    add_viewport_property(
        PropertyInfo(Variant::INT, "render_target_clear_mode", PROPERTY_HINT_ENUM, "Always,Never,Next Frame"),
        "set_clear_mode", "get_clear_mode");
    add_viewport_property(PropertyInfo(Variant::INT, "render_target_update_mode", PROPERTY_HINT_ENUM,
                                       "Disabled,Once,When Visible,Always"),
                          "set_update_mode", "get_update_mode");
    ClassDB::add_property_group(cls, "Audio Listener", "audio_listener_");
    add_viewport_property(PropertyInfo(Variant::BOOL, "audio_listener_enable_2d"), "set_as_audio_listener_2d",
                          "is_audio_listener_2d");
    add_viewport_property(PropertyInfo(Variant::BOOL, "audio_listener_enable_3d"), "set_as_audio_listener",
                          "is_audio_listener");
    ClassDB::add_property_group(cls, "Physics", "physics_");
    add_viewport_property(PropertyInfo(Variant::BOOL, "physics_object_picking"), "set_physics_object_picking",
                          "get_physics_object_picking");
    ClassDB::add_property_group(cls, "GUI", "gui_");
    add_viewport_property(PropertyInfo(Variant::BOOL, "gui_disable_input"), "set_disable_input", "is_input_disabled");
    add_viewport_property(PropertyInfo(Variant::BOOL, "gui_snap_controls_to_pixels"), "set_snap_controls_to_pixels",
                          "is_snap_controls_to_pixels_enabled");
    ClassDB::add_property_group(cls, "Shadow Atlas", "shadow_atlas_");
    add_viewport_property(PropertyInfo(Variant::INT, "shadow_atlas_size", PROPERTY_HINT_RANGE, "0,16384,256"),
                          "set_shadow_atlas_size", "get_shadow_atlas_size");
    const char* subdiv_labels = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
    for (int quadrant = 0; quadrant < 4; quadrant++) {
        add_viewport_property(
            PropertyInfo(Variant::INT, "shadow_atlas_quad_" + itos(quadrant), PROPERTY_HINT_ENUM, subdiv_labels),
            "set_shadow_atlas_quadrant_subdiv", "get_shadow_atlas_quadrant_subdiv", quadrant);
    }
    add_viewport_property(PropertyInfo(Variant::TRANSFORM2D, "canvas_transform", PROPERTY_HINT_NONE, "", 0),
                          "set_canvas_transform", "get_canvas_transform");
    add_viewport_property(PropertyInfo(Variant::TRANSFORM2D, "global_canvas_transform", PROPERTY_HINT_NONE, "", 0),
                          "set_global_canvas_transform", "get_global_canvas_transform");
}

} // namespace

void Viewport::_bind_methods() {
    bind_viewport_methods();
    bind_viewport_properties();

    ClassDB::add_signal("Viewport", MethodInfo("size_changed"));
    ClassDB::add_signal("Viewport", MethodInfo("gui_focus_changed",
                                               PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE,
                                                            "Control")));

    BIND_CONSTANT(UPDATE_DISABLED);
    BIND_CONSTANT(UPDATE_ONCE);
    BIND_CONSTANT(UPDATE_WHEN_VISIBLE);
    BIND_CONSTANT(UPDATE_ALWAYS);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_1);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_4);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_16);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_64);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_256);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_1024);
    BIND_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
    BIND_CONSTANT(RENDER_INFO_OBJECTS_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_VERTICES_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_MATERIAL_CHANGES_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_SHADER_CHANGES_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_SURFACE_CHANGES_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_DRAW_CALLS_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_2D_ITEMS_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_2D_DRAW_CALLS_IN_FRAME);
    BIND_CONSTANT(RENDER_INFO_MAX);
    BIND_CONSTANT(DEBUG_DRAW_DISABLED);
    BIND_CONSTANT(DEBUG_DRAW_UNSHADED);
    BIND_CONSTANT(DEBUG_DRAW_OVERDRAW);
    BIND_CONSTANT(DEBUG_DRAW_WIREFRAME);
    BIND_CONSTANT(MSAA_DISABLED);
    BIND_CONSTANT(MSAA_2X);
    BIND_CONSTANT(MSAA_4X);
    BIND_CONSTANT(MSAA_8X);
    BIND_CONSTANT(MSAA_16X);
    BIND_CONSTANT(USAGE_2D);
    BIND_CONSTANT(USAGE_2D_NO_SAMPLING);
    BIND_CONSTANT(USAGE_3D);
    BIND_CONSTANT(USAGE_3D_NO_EFFECTS);
    BIND_CONSTANT(CLEAR_MODE_ALWAYS);
    BIND_CONSTANT(CLEAR_MODE_NEVER);
    BIND_CONSTANT(CLEAR_MODE_ONLY_NEXT_FRAME);
}
