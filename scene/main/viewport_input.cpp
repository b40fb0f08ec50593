// The viewport's half of the road of an input event: from window
// coordinates into the viewport's own, to the nodes' _input callbacks, to
// the GUI, and when nobody handled it to the unhandled-input callbacks and
// the physics picking queue.

#include "core/os/input.h"
#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/input_event_screen.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

void Viewport::_vp_input(const Ref<InputEvent>& p_event) {
    if (disable_input) return;
    // Not attached to the screen: its input comes from a container, if any.
    if (to_screen_rect == Rect2()) return;
    input(_make_input_local(p_event));
}

void Viewport::_vp_unhandled_input(const Ref<InputEvent>& p_event) {
    if (disable_input) return;
    if (to_screen_rect == Rect2()) return;
    unhandled_input(_make_input_local(p_event));
}

void Viewport::_vp_input_text(const String& p_text) {
    if (gui.focus_owner) gui.focus_owner->call("set_text", p_text);
}

Transform2D Viewport::_get_input_pre_xform() const {
    Transform2D pre;
    if (to_screen_rect == Rect2()) return pre;
    pre.elements[2] = -to_screen_rect.position;
    pre.scale(size / to_screen_rect.size);
    return pre;
}

Transform2D Viewport::_get_local_xform() const {
    return get_final_transform().affine_inverse() * _get_input_pre_xform();
}

Vector2 Viewport::_get_window_offset() const {
    Node* parent = get_parent();
    if (parent && parent->has_method("get_global_position")) return parent->call("get_global_position");
    return Vector2();
}

Ref<InputEvent> Viewport::_make_input_local(const Ref<InputEvent>& p_event) {
    if (p_event.is_null()) return p_event;
    return p_event->xformed_by(_get_local_xform(), -_get_window_offset());
}

void Viewport::input(const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND(!is_inside_tree());
    local_input_handled = false;
    if (!is_input_handled()) get_tree()->_call_input_pause(input_group, "_input", p_event);
    if (!is_input_handled()) {
        _gui_input_event(p_event);
    } else {
        _gui_cleanup_internal_state(p_event);
    }
}

// The routing among controls arrives with them; until then the GUI sees
// the event as one no control took.
void Viewport::_gui_input_event(const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND(p_event.is_null());
}

void Viewport::unhandled_input(const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND(!is_inside_tree());
    SceneTree* tree = get_tree();
    tree->_call_input_pause(unhandled_input_group, "_unhandled_input", p_event);
    if (!tree->is_input_handled() && Object::cast_to<InputEventKey>(*p_event)) {
        tree->_call_input_pause(unhandled_key_input_group, "_unhandled_key_input", p_event);
    }
    if (!physics_object_picking || tree->is_input_handled()) return;
    OS* os = OS::get_singleton();
    if (os && os->get_mouse_mode() == OS::MOUSE_MODE_CAPTURED) return;
    const bool pickable = Object::cast_to<InputEventMouseButton>(*p_event) ||
                          Object::cast_to<InputEventMouseMotion>(*p_event) ||
                          Object::cast_to<InputEventScreenDrag>(*p_event) ||
                          Object::cast_to<InputEventScreenTouch>(*p_event) || Object::cast_to<InputEventKey>(*p_event);
    if (pickable) physics_picking_events.push_back(p_event);
}

void Viewport::set_input_as_handled() {
    // Dropping the physics mouse-over state comes with physics picking.
    if (handle_input_locally) {
        local_input_handled = true;
        return;
    }
    ERR_FAIL_COND(!is_inside_tree());
    get_tree()->set_input_as_handled();
}

bool Viewport::is_input_handled() const {
    if (handle_input_locally) return local_input_handled;
    ERR_FAIL_COND_V(!is_inside_tree(), false);
    return get_tree()->is_input_handled();
}

void Viewport::_gui_accept_event() {
    gui.event_accepted = true;
    if (is_inside_tree()) set_input_as_handled();
}

void Viewport::_gui_cleanup_internal_state(const Ref<InputEvent>& p_event) {
    ERR_FAIL_COND(p_event.is_null());
    const InputEventMouseButton* mb = Object::cast_to<InputEventMouseButton>(*p_event);
    if (mb && !mb->is_pressed()) {
        const int button = mb->get_button_index();
        // Button indices outside the mask's bits hold no bit to clear.
        if (button >= 1 && button <= 31) gui.mouse_focus_buttons &= ~(1 << (button - 1));
    }
}

void Viewport::set_disable_input(bool p_disable) {
    if (p_disable == disable_input) return;
    // Dropping the GUI's mouse focus, hover and tooltip on disabling
    // ("gui/common/drop_mouse_on_gui_input_disabled") comes with the GUI
    // routing that holds them.
    disable_input = p_disable;
}

Vector2 Viewport::get_mouse_position() const {
    const Input* in = Input::get_singleton();
    const Vector2 window = in ? in->get_mouse_position() : Vector2();
    return _get_local_xform().xform(window - _get_window_offset());
}

void Viewport::warp_mouse(const Vector2& p_pos) {
    const Vector2 window = _get_local_xform().affine_inverse().xform(p_pos);
    if (OS* os = OS::get_singleton()) os->warp_mouse_position(window);
}
