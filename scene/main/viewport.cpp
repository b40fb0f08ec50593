#include "scene/main/viewport.h"

#include "core/class_db.h"
#include "core/os/input_event.h"
#include "scene/main/scene_tree.h"
#include "servers/visual/visual_server.h"

Viewport::Viewport() {
    if (VisualServer* vs = VisualServer::get_singleton()) viewport = vs->viewport_create();
    // Nodes meet these groups only through the same construction from the
    // viewport's instance id (see Node::set_process_input).
    const String id = itos(int64_t(get_instance_id()));
    input_group = StringName("_vp_input" + id);
    gui_input_group = StringName("_vp_gui_input" + id);
    unhandled_input_group = StringName("_vp_unhandled_input" + id);
    unhandled_key_input_group = StringName("_vp_unhandled_key_input" + id);
}

Viewport::~Viewport() {
    VisualServer* vs = VisualServer::get_singleton();
    if (vs && viewport.is_valid()) vs->free(viewport);
}

void Viewport::_notification(int p_what) {
    switch (p_what) {
        case NOTIFICATION_ENTER_TREE:
            add_to_group("_viewports");
            break;
        case NOTIFICATION_EXIT_TREE:
            remove_from_group("_viewports");
            break;
        default:
            break;
    }
}

bool Viewport::_accepts_input() const {
    return !disable_input && to_screen_rect != Rect2();
}

void Viewport::_vp_input(const Ref<InputEvent>& p_event) {
    if (!_accepts_input()) return;
    input(p_event);
}

void Viewport::_vp_unhandled_input(const Ref<InputEvent>& p_event) {
    if (!_accepts_input()) return;
    unhandled_input(p_event);
}

// No controls exist yet, so no control has the keyboard focus.
void Viewport::_vp_input_text(const String&) {}

void Viewport::input(const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND(!is_inside_tree());
    SceneTree* tree = get_tree();
    if (!tree->is_input_handled() || handle_input_locally) {
        tree->_call_input_pause(input_group, "_input", p_event);
    }
}

void Viewport::unhandled_input(const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND(!is_inside_tree());
    SceneTree* tree = get_tree();
    tree->_call_input_pause(unhandled_input_group, "_unhandled_input", p_event);
    if (!tree->is_input_handled() && Object::cast_to<InputEventKey>(*p_event)) {
        tree->_call_input_pause(unhandled_key_input_group, "_unhandled_key_input", p_event);
    }
}

void Viewport::set_size(const Size2& p_size) {
    const Size2 floored = p_size.floor();
    if (size == floored) return;
    size = floored;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_size(viewport, int(size.x), int(size.y));
    }
    _update_stretch_transform();
    emit_signal("size_changed");
}

void Viewport::set_attach_to_screen_rect(const Rect2& p_rect) {
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_attach_to_screen(viewport, p_rect);
    }
    to_screen_rect = p_rect;
}

void Viewport::set_size_override(bool p_enable, const Size2& p_size, const Vector2& p_margin) {
    if (size_override == p_enable && p_size == size_override_size) return;
    size_override = p_enable;
    if (p_size.x >= 0 || p_size.y >= 0) size_override_size = p_size;
    size_override_margin = p_margin;
    _update_stretch_transform();
    emit_signal("size_changed");
}

void Viewport::set_size_override_stretch(bool p_enable) {
    if (p_enable == size_override_stretch) return;
    size_override_stretch = p_enable;
    _update_stretch_transform();
}

void Viewport::update_canvas_items() {}

void Viewport::set_msaa(MSAA p_msaa) {
    ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
    if (msaa == p_msaa) return;
    msaa = p_msaa;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_msaa(viewport, VisualServer::ViewportMSAA(p_msaa));
    }
}

void Viewport::set_use_fxaa(bool p_fxaa) {
    if (use_fxaa == p_fxaa) return;
    use_fxaa = p_fxaa;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_use_fxaa(viewport, p_fxaa);
    }
}

void Viewport::set_use_debanding(bool p_debanding) {
    if (use_debanding == p_debanding) return;
    use_debanding = p_debanding;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_use_debanding(viewport, p_debanding);
    }
}

void Viewport::set_sharpen_intensity(float p_intensity) {
    if (sharpen_intensity == p_intensity) return;
    sharpen_intensity = p_intensity;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_sharpen_intensity(viewport, p_intensity);
    }
}

void Viewport::set_hdr(bool p_hdr) {
    if (hdr == p_hdr) return;
    hdr = p_hdr;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_hdr(viewport, p_hdr);
    }
}

void Viewport::set_use_32_bpc_depth(bool p_enable) {
    if (use_32_bpc_depth == p_enable) return;
    use_32_bpc_depth = p_enable;
    if (VisualServer* vs = VisualServer::get_singleton(); vs && viewport.is_valid()) {
        vs->viewport_set_use_32_bpc_depth(viewport, p_enable);
    }
}

void Viewport::_bind_methods() {
    ClassDB::bind_method("_vp_input", &Viewport::_vp_input);
    ClassDB::bind_method("_vp_input_text", &Viewport::_vp_input_text);
    ClassDB::bind_method("_vp_unhandled_input", &Viewport::_vp_unhandled_input);
    ClassDB::bind_method("_process_picking", &Viewport::_process_picking);
    ClassDB::bind_method("update_worlds", &Viewport::update_worlds);
    ClassDB::bind_method("set_size", &Viewport::set_size);
    ClassDB::bind_method("get_size", &Viewport::get_size);
    ClassDB::bind_method("set_attach_to_screen_rect", &Viewport::set_attach_to_screen_rect);
    ClassDB::bind_method("set_size_override", &Viewport::set_size_override, Size2(-1, -1), Vector2());
    ClassDB::bind_method("get_size_override", &Viewport::get_size_override);
    ClassDB::bind_method("is_size_override_enabled", &Viewport::is_size_override_enabled);
    ClassDB::bind_method("set_size_override_stretch", &Viewport::set_size_override_stretch);
    ClassDB::bind_method("is_size_override_stretch_enabled", &Viewport::is_size_override_stretch_enabled);
    ClassDB::bind_method("set_handle_input_locally", &Viewport::set_handle_input_locally);
    ClassDB::bind_method("is_handling_input_locally", &Viewport::is_handling_input_locally);
    ClassDB::bind_method("set_disable_input", &Viewport::set_disable_input);
    ClassDB::bind_method("is_input_disabled", &Viewport::is_input_disabled);
    ClassDB::add_signal("Viewport", MethodInfo("size_changed"));
}
