#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"

// Text forms, shortcut matching, transforms and merging of the mouse and
// joypad events.

static String input_text_button_name(int p_index) {
    static const char* const names[] = {"BUTTON_LEFT",       "BUTTON_RIGHT",      "BUTTON_MIDDLE",
                                        "BUTTON_WHEEL_UP",   "BUTTON_WHEEL_DOWN", "BUTTON_WHEEL_LEFT",
                                        "BUTTON_WHEEL_RIGHT", "BUTTON_XBUTTON1",   "BUTTON_XBUTTON2"};
    if (p_index >= 1 && p_index <= 9) return names[p_index - 1];
    return itos(p_index);
}

static String input_text_mask_name(int p_mask) {
    switch (p_mask) {
        case BUTTON_MASK_LEFT: return "BUTTON_MASK_LEFT";
        case BUTTON_MASK_RIGHT: return "BUTTON_MASK_RIGHT";
        case BUTTON_MASK_MIDDLE: return "BUTTON_MASK_MIDDLE";
        case BUTTON_MASK_XBUTTON1: return "BUTTON_MASK_XBUTTON1";
        case BUTTON_MASK_XBUTTON2: return "BUTTON_MASK_XBUTTON2";
        default: return itos(p_mask);
    }
}

String InputEventMouseButton::as_text() const {
    return "InputEventMouseButton : button_index=" + input_text_button_name(button_index) +
           ", pressed=" + input_event_bool_text(pressed) + ", position=(" + input_event_vector_text(get_position()) +
           "), button_mask=" + itos(get_button_mask()) + ", doubleclick=" + input_event_bool_text(doubleclick);
}

bool InputEventMouseButton::shortcut_match(const Ref<InputEvent>& p_event, bool p_exact_match) const {
    const InputEventMouseButton* button = input_event_as<InputEventMouseButton>(p_event);
    if (!button || button->button_index != button_index) return false;
    return !p_exact_match || button->get_modifiers_mask() == get_modifiers_mask();
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    Ref<InputEventMouseButton> button;
    button.instance();
    button->set_device(get_device());
    button->set_modifiers_from_event(this);
    button->set_position(p_xform.xform(get_position() + p_local_ofs));
    button->set_global_position(get_global_position());
    button->set_button_mask(get_button_mask());
    button->set_factor(factor);
    button->set_button_index(button_index);
    button->set_pressed(pressed);
    button->set_doubleclick(doubleclick);
    return button;
}

String InputEventMouseMotion::as_text() const {
    return "InputEventMouseMotion : button_mask=" + input_text_mask_name(get_button_mask()) + ", position=(" +
           input_event_vector_text(get_position()) + "), relative=(" + input_event_vector_text(relative) +
           "), speed=(" + input_event_vector_text(speed) + "), pressure=(" + rtos(pressure) + "), tilt=(" +
           input_event_vector_text(tilt) + "), pen_inverted=(" + rtos(pen_inverted ? 1.0 : 0.0) + ")";
}

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    Ref<InputEventMouseMotion> motion;
    motion.instance();
    motion->set_device(get_device());
    motion->set_modifiers_from_event(this);
    motion->set_position(p_xform.xform(get_position() + p_local_ofs));
    motion->set_global_position(get_global_position());
    motion->set_button_mask(get_button_mask());
    motion->set_tilt(tilt);
    motion->set_pressure(pressure);
    motion->set_pen_inverted(pen_inverted);
    motion->set_relative(p_xform.basis_xform(relative));
    motion->set_speed(p_xform.basis_xform(speed));
    return motion;
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent>& p_event) {
    const InputEventMouseMotion* later = input_event_as<InputEventMouseMotion>(p_event);
    if (!later || later->get_button_mask() != get_button_mask()) return false;
    if (later->get_modifiers_mask() != get_modifiers_mask()) return false;
    set_position(later->get_position());
    set_global_position(later->get_global_position());
    speed = later->speed;
    relative += later->relative;
    return true;
}

String InputEventJoypadMotion::as_text() const {
    return "InputEventJoypadMotion : axis=" + itos(axis) + ", axis_value=" + rtos(axis_value);
}

bool InputEventJoypadMotion::shortcut_match(const Ref<InputEvent>& p_event, bool p_exact_match) const {
    const InputEventJoypadMotion* motion = input_event_as<InputEventJoypadMotion>(p_event);
    if (!motion || motion->axis != axis) return false;
    return !p_exact_match || (motion->axis_value < 0.0f) == (axis_value < 0.0f);
}

String InputEventJoypadButton::as_text() const {
    return "InputEventJoypadButton : button_index=" + itos(button_index) + ", pressed=" +
           input_event_bool_text(pressed) + ", pressure=" + rtos(pressure);
}

bool InputEventJoypadButton::shortcut_match(const Ref<InputEvent>& p_event, bool) const {
    const InputEventJoypadButton* button = input_event_as<InputEventJoypadButton>(p_event);
    return button && button->button_index == button_index;
}
