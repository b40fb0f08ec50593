#pragma once

// Viewport: a node that owns a viewport of the rendering server with its
// render target, shows the canvas of a 2D world (and the scenario of a 3D
// one) through the canvas, global and stretch transforms, and is where
// input events enter the nodes below it. The root of every scene tree is
// one; others render into their own targets.
//
// viewport.cpp holds construction, notifications, size and stretch and the
// render-target settings; viewport_worlds.cpp the worlds, canvas transforms,
// canvas layers and listeners; viewport_input.cpp the input pipeline;
// viewport_bind.cpp the script interface.

#include "core/list.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/rid.h"
#include "core/set.h"
#include "scene/main/node.h"
#include "scene/resources/world.h"
#include "scene/resources/world_2d.h"

class CanvasLayer;
class Control;
class InputEvent;

class Viewport : public Node {
    ORVCLASS(Viewport, Node);

public:
    enum UpdateMode {
        UPDATE_DISABLED,
        UPDATE_ONCE,
        UPDATE_WHEN_VISIBLE,
        UPDATE_ALWAYS,
    };

    enum ShadowAtlasQuadrantSubdiv {
        SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED,
        SHADOW_ATLAS_QUADRANT_SUBDIV_1,
        SHADOW_ATLAS_QUADRANT_SUBDIV_4,
        SHADOW_ATLAS_QUADRANT_SUBDIV_16,
        SHADOW_ATLAS_QUADRANT_SUBDIV_64,
        SHADOW_ATLAS_QUADRANT_SUBDIV_256,
        SHADOW_ATLAS_QUADRANT_SUBDIV_1024,
        SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
    };

    enum RenderInfo {
        RENDER_INFO_OBJECTS_IN_FRAME,
        RENDER_INFO_VERTICES_IN_FRAME,
        RENDER_INFO_MATERIAL_CHANGES_IN_FRAME,
        RENDER_INFO_SHADER_CHANGES_IN_FRAME,
        RENDER_INFO_SURFACE_CHANGES_IN_FRAME,
        RENDER_INFO_DRAW_CALLS_IN_FRAME,
        RENDER_INFO_2D_ITEMS_IN_FRAME,
        RENDER_INFO_2D_DRAW_CALLS_IN_FRAME,
        RENDER_INFO_MAX,
    };

    enum DebugDraw {
        DEBUG_DRAW_DISABLED,
        DEBUG_DRAW_UNSHADED,
        DEBUG_DRAW_OVERDRAW,
        DEBUG_DRAW_WIREFRAME,
    };

    // 5 and 6 are the two AndroidVR modes that only the property labels name.
    enum MSAA {
        MSAA_DISABLED,
        MSAA_2X,
        MSAA_4X,
        MSAA_8X,
        MSAA_16X,
    };
    static constexpr int MSAA_VALUE_COUNT = 7;

    enum Usage {
        USAGE_2D,
        USAGE_2D_NO_SAMPLING,
        USAGE_3D,
        USAGE_3D_NO_EFFECTS,
    };

    enum ClearMode {
        CLEAR_MODE_ALWAYS,
        CLEAR_MODE_NEVER,
        CLEAR_MODE_ONLY_NEXT_FRAME,
    };

    // The GUI state the input pipeline and the canvas items read; the event
    // routing among controls fills the rest of it.
    struct GUI {
        Control* focus_owner = nullptr;
        Control* mouse_focus = nullptr;
        int mouse_focus_buttons = 0;
        bool event_accepted = false;
        int canvas_sort_index = 0;
    };

private:
    Viewport* parent_viewport = nullptr;
    bool arvr = false;

    Set<CanvasLayer*> canvas_layers;

    RID viewport_rid;
    RID current_canvas;

    bool audio_listener = false;
    bool audio_listener_2d = false;
    Object* listener_2d = nullptr;

    bool canvas_transform_override_enabled = false;
    Transform2D canvas_transform_override;
    Transform2D canvas_transform;
    Transform2D global_canvas_transform;
    Transform2D stretch_transform;

    Size2 size;
    Rect2 to_screen_rect;
    bool render_direct_to_screen = false;

    bool size_override_enabled = false;
    bool size_override_stretch = false;
    Size2 size_override_size = Size2(1, 1);
    Size2 size_override_margin;

    bool transparent_bg = false;
    bool vflip = false;
    ClearMode clear_mode = CLEAR_MODE_ALWAYS;
    bool snap_controls_to_pixels = true;

    bool physics_object_picking = false;
    List<Ref<InputEvent>> physics_picking_events;

    bool handle_input_locally = true;
    bool local_input_handled = false;

    Ref<World2D> world_2d;
    Ref<World> world;
    Ref<World> own_world;

    StringName input_group;
    StringName unhandled_input_group;
    StringName unhandled_key_input_group;

    bool disable_3d = false;
    bool keep_3d_linear = false;
    UpdateMode update_mode = UPDATE_WHEN_VISIBLE;
    RID texture_rid;
    DebugDraw debug_draw = DEBUG_DRAW_DISABLED;
    Usage usage = USAGE_3D;
    int shadow_atlas_size = 0;
    ShadowAtlasQuadrantSubdiv shadow_atlas_quadrant_subdiv[4];
    MSAA msaa = MSAA_DISABLED;
    bool use_fxaa = false;
    bool use_debanding = false;
    float sharpen_intensity = 0;
    bool hdr = true;
    bool use_32_bpc_depth = false;

    GUI gui;
    bool disable_input = false;

    void _update_stretch_transform();
    void _update_global_transform();

    // Worlds (viewport_worlds.cpp).
    void _propagate_enter_world(Node* p_node);
    void _propagate_exit_world(Node* p_node);
    Ref<World> _copy_world() const;
    void _set_scenario_of_found_world();
    void _update_canvas_items(Node* p_node);

    // Input (viewport_input.cpp).
    Ref<InputEvent> _make_input_local(const Ref<InputEvent>& p_event);
    Transform2D _get_input_pre_xform() const;
    Transform2D _get_local_xform() const;
    void _gui_cleanup_internal_state(const Ref<InputEvent>& p_event);
    // Where the GUI routing of controls takes the events the nodes left.
    void _gui_input_event(const Ref<InputEvent>& p_event);

protected:
    static void _bind_methods();
    void _notification(int p_what);
    void _validate_property(PropertyInfo& p_property) const override;

public:
    // Reached by name: the scene tree's group calls of "_viewports" and the
    // "changed" signal of a copied world.
    void _vp_input(const Ref<InputEvent>& p_event);
    void _vp_input_text(const String& p_text);
    void _vp_unhandled_input(const Ref<InputEvent>& p_event);
    void _own_world_changed();

    StringName get_input_group() const { return input_group; }
    StringName get_unhandled_input_group() const { return unhandled_input_group; }
    StringName get_unhandled_key_input_group() const { return unhandled_key_input_group; }
    RID get_viewport_rid() const { return viewport_rid; }
    Viewport* get_parent_viewport() const { return parent_viewport; }

    // Size and placement.
    void set_size(const Size2& p_size);
    Size2 get_size() const { return size; }
    Rect2 get_visible_rect() const;
    void set_attach_to_screen_rect(const Rect2& p_rect);
    Rect2 get_attach_to_screen_rect() const { return to_screen_rect; }
    void set_size_override(bool p_enable, const Size2& p_size = Size2(-1, -1), const Vector2& p_margin = Vector2());
    bool is_size_override_enabled() const { return size_override_enabled; }
    Size2 get_size_override() const { return size_override_size; }
    Size2 get_size_override_margin() const { return size_override_margin; }
    void set_size_override_stretch(bool p_enable);
    bool is_size_override_stretch_enabled() const { return size_override_stretch; }
    Transform2D get_final_transform() const;
    Transform2D get_stretch_transform() const { return stretch_transform; }

    // Worlds and canvases (viewport_worlds.cpp).
    void set_world_2d(const Ref<World2D>& p_world_2d);
    Ref<World2D> get_world_2d() const { return world_2d; }
    Ref<World2D> find_world_2d() const;
    void set_world(const Ref<World>& p_world);
    Ref<World> get_world() const { return world; }
    Ref<World> find_world() const;
    void set_use_own_world(bool p_use_own_world);
    bool is_using_own_world() const { return own_world.is_valid(); }
    void update_worlds();
    void _propagate_viewport_notification(Node* p_node, int p_what);

    void set_canvas_transform(const Transform2D& p_transform);
    Transform2D get_canvas_transform() const { return canvas_transform; }
    void set_global_canvas_transform(const Transform2D& p_transform);
    Transform2D get_global_canvas_transform() const { return global_canvas_transform; }
    void enable_canvas_transform_override(bool p_enable);
    bool is_canvas_transform_override_enbled() const { return canvas_transform_override_enabled; }
    void set_canvas_transform_override(const Transform2D& p_transform);
    Transform2D get_canvas_transform_override() const { return canvas_transform_override; }
    Vector2 get_camera_coords(const Vector2& p_viewport_coords) const;
    Vector2 get_camera_rect_size() const { return size; }

    void _canvas_layer_add(CanvasLayer* p_canvas_layer) { canvas_layers.insert(p_canvas_layer); }
    void _canvas_layer_remove(CanvasLayer* p_canvas_layer) { canvas_layers.erase(p_canvas_layer); }
    const Set<CanvasLayer*>& get_canvas_layers() const { return canvas_layers; }

    // Asks every canvas item below the viewport (not below nested
    // viewports) to redraw.
    void update_canvas_items();

    void set_as_audio_listener(bool p_enable) { audio_listener = p_enable; }
    bool is_audio_listener() const { return audio_listener; }
    void set_as_audio_listener_2d(bool p_enable) { audio_listener_2d = p_enable; }
    bool is_audio_listener_2d() const { return audio_listener_2d; }
    // The active 2D listener, held as the object it is; listeners add and
    // remove themselves.
    void _listener_2d_set(Object* p_listener);
    void _listener_2d_remove(Object* p_listener);
    Object* get_listener_2d() const { return listener_2d; }
    // No 3D cameras exist in this system.
    Object* get_camera() const { return nullptr; }

    // The draw-index counter of the top-level items on the viewport's own
    // canvas.
    void gui_reset_canvas_sort_index() { gui.canvas_sort_index = 0; }
    int gui_get_canvas_sort_index() { return gui.canvas_sort_index++; }
    GUI& get_gui() { return gui; }

    // Render target and rendering settings.
    void set_use_arvr(bool p_use_arvr);
    bool use_arvr() const { return arvr; }
    void set_transparent_background(bool p_enable);
    bool has_transparent_background() const { return transparent_bg; }
    void set_update_mode(UpdateMode p_mode);
    UpdateMode get_update_mode() const { return update_mode; }
    void set_vflip(bool p_enable);
    bool get_vflip() const { return vflip; }
    void set_clear_mode(ClearMode p_mode);
    ClearMode get_clear_mode() const { return clear_mode; }
    void set_disable_3d(bool p_disable);
    bool is_3d_disabled() const { return disable_3d; }
    void set_keep_3d_linear(bool p_keep);
    bool get_keep_3d_linear() const { return keep_3d_linear; }
    void set_debug_draw(DebugDraw p_debug_draw);
    DebugDraw get_debug_draw() const { return debug_draw; }
    void set_shadow_atlas_size(int p_size);
    int get_shadow_atlas_size() const { return shadow_atlas_size; }
    void set_shadow_atlas_quadrant_subdiv(int p_quadrant, ShadowAtlasQuadrantSubdiv p_subdiv);
    ShadowAtlasQuadrantSubdiv get_shadow_atlas_quadrant_subdiv(int p_quadrant) const;
    void set_use_render_direct_to_screen(bool p_enable);
    bool is_using_render_direct_to_screen() const { return render_direct_to_screen; }
    void set_msaa(MSAA p_msaa);
    MSAA get_msaa() const { return msaa; }
    void set_use_fxaa(bool p_fxaa);
    bool get_use_fxaa() const { return use_fxaa; }
    void set_use_debanding(bool p_debanding);
    bool get_use_debanding() const { return use_debanding; }
    void set_sharpen_intensity(float p_intensity);
    float get_sharpen_intensity() const { return sharpen_intensity; }
    void set_hdr(bool p_hdr);
    bool get_hdr() const { return hdr; }
    void set_use_32_bpc_depth(bool p_enable);
    bool is_using_32_bpc_depth() const { return use_32_bpc_depth; }
    void set_usage(Usage p_usage);
    Usage get_usage() const { return usage; }
    void set_snap_controls_to_pixels(bool p_enable) { snap_controls_to_pixels = p_enable; }
    bool is_snap_controls_to_pixels_enabled() const { return snap_controls_to_pixels; }
    int get_render_info(RenderInfo p_info);
    RID get_texture_rid() const { return texture_rid; }

    String get_configuration_warning() const override;

    // Input (viewport_input.cpp).
    void input(const Ref<InputEvent>& p_event);
    void unhandled_input(const Ref<InputEvent>& p_event);
    void set_input_as_handled();
    bool is_input_handled() const;
    void set_handle_input_locally(bool p_enable) { handle_input_locally = p_enable; }
    bool is_handling_input_locally() const { return handle_input_locally; }
    void set_disable_input(bool p_disable);
    bool is_input_disabled() const { return disable_input; }
    Vector2 get_mouse_position() const;
    void warp_mouse(const Vector2& p_pos);
    Vector2 _get_window_offset() const;
    void _gui_accept_event();
    const List<Ref<InputEvent>>& get_physics_picking_events() const { return physics_picking_events; }

    void set_physics_object_picking(bool p_enable) { physics_object_picking = p_enable; }
    bool get_physics_object_picking() const { return physics_object_picking; }
    // Physics picking tests queued events against the 2D physics space,
    // which the physics server does not offer yet: the queue is drained.
    void _process_picking(bool p_ignore_paused);

    Viewport();
    ~Viewport() override;
};

VARIANT_ENUM_CAST(Viewport::UpdateMode);
VARIANT_ENUM_CAST(Viewport::ShadowAtlasQuadrantSubdiv);
VARIANT_ENUM_CAST(Viewport::RenderInfo);
VARIANT_ENUM_CAST(Viewport::DebugDraw);
VARIANT_ENUM_CAST(Viewport::MSAA);
VARIANT_ENUM_CAST(Viewport::Usage);
VARIANT_ENUM_CAST(Viewport::ClearMode);
