#pragma once

// Viewport: a node that shows the nodes below it through a render target of
// the visual server. This is its first form, as much as the scene tree
// needs: the input groups and the input passes that hand events to them,
// the size and its override, the rectangle it is shown in on the screen,
// and the rendering switches the tree configures on its root (kept and
// passed to the visual server when one exists). Cameras, the GUI, 2D and
// 3D worlds and picking grow here later.

#include "core/math/rect2.h"
#include "core/rid.h"
#include "scene/main/node.h"

class InputEvent;

class Viewport : public Node {
    ORVCLASS(Viewport, Node);

public:
    enum MSAA {
        MSAA_DISABLED,
        MSAA_2X,
        MSAA_4X,
        MSAA_8X,
        MSAA_16X,
        MSAA_EXT_2X,
        MSAA_EXT_4X,
        MSAA_MAX,
    };

private:
    RID viewport; // the visual server's viewport; empty without a server

    Size2 size;
    Rect2 to_screen_rect;
    bool size_override = false;
    bool size_override_stretch = false;
    Size2 size_override_size;
    Size2 size_override_margin;

    bool handle_input_locally = true;
    bool disable_input = false;
    bool audio_listener = false;
    bool audio_listener_2d = false;
    MSAA msaa = MSAA_DISABLED;
    bool use_fxaa = false;
    bool use_debanding = false;
    float sharpen_intensity = 0;
    bool hdr = true;
    bool use_32_bpc_depth = false;
    bool physics_object_picking = false;

    StringName input_group;
    StringName gui_input_group;
    StringName unhandled_input_group;
    StringName unhandled_key_input_group;

    void _vp_input(const Ref<InputEvent>& p_event);
    void _vp_input_text(const String& p_text);
    void _vp_unhandled_input(const Ref<InputEvent>& p_event);
    // Whether an input pass may run: input on and shown somewhere on screen.
    bool _accepts_input() const;
    void _update_stretch_transform() {}

protected:
    static void _bind_methods();
    void _notification(int p_what);

public:
    StringName get_input_group() const { return input_group; }
    StringName get_gui_input_group() const { return gui_input_group; }
    StringName get_unhandled_input_group() const { return unhandled_input_group; }
    StringName get_unhandled_key_input_group() const { return unhandled_key_input_group; }
    RID get_viewport_rid() const { return viewport; }

    void input(const Ref<InputEvent>& p_event);
    void unhandled_input(const Ref<InputEvent>& p_event);

    void set_size(const Size2& p_size);
    Size2 get_size() const { return size; }
    void set_attach_to_screen_rect(const Rect2& p_rect);
    Rect2 get_attach_to_screen_rect() const { return to_screen_rect; }
    void set_size_override(bool p_enable, const Size2& p_size = Size2(-1, -1), const Vector2& p_margin = Vector2());
    bool is_size_override_enabled() const { return size_override; }
    Size2 get_size_override() const { return size_override_size; }
    Size2 get_size_override_margin() const { return size_override_margin; }
    void set_size_override_stretch(bool p_enable);
    bool is_size_override_stretch_enabled() const { return size_override_stretch; }
    // Asks every canvas item below the viewport to redraw; no canvas items
    // exist yet, so nothing below answers.
    void update_canvas_items();

    void set_handle_input_locally(bool p_enable) { handle_input_locally = p_enable; }
    bool is_handling_input_locally() const { return handle_input_locally; }
    void set_disable_input(bool p_disable) { disable_input = p_disable; }
    bool is_input_disabled() const { return disable_input; }
    void set_as_audio_listener(bool p_enable) { audio_listener = p_enable; }
    bool is_audio_listener() const { return audio_listener; }
    void set_as_audio_listener_2d(bool p_enable) { audio_listener_2d = p_enable; }
    bool is_audio_listener_2d() const { return audio_listener_2d; }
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
    bool get_use_32_bpc_depth() const { return use_32_bpc_depth; }
    void set_physics_object_picking(bool p_enable) { physics_object_picking = p_enable; }
    bool get_physics_object_picking() const { return physics_object_picking; }
    // Queued picking and worlds are not kept yet: both passes have nothing to do.
    void _process_picking(bool) {}
    void update_worlds() {}

    Viewport();
    ~Viewport() override;
};

VARIANT_ENUM_CAST(Viewport::MSAA);
