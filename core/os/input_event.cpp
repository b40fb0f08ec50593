#include "core/os/input_event.h"

#include <cmath>

#include "core/class_db.h"
#include "core/os/keyboard.h"

String input_event_vector_text(const Vector2& p_vec) {
    return rtos(p_vec.x) + ", " + rtos(p_vec.y);
}

String input_event_bool_text(bool p_value) {
    return p_value ? "true" : "false";
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    (void)p_xform;
    (void)p_local_ofs;
    return Ref<InputEvent>(const_cast<InputEvent*>(this));
}

void InputEvent::_bind_methods() {
    ClassDB::bind_method("set_device", &InputEvent::set_device);
    ClassDB::bind_method("get_device", &InputEvent::get_device);
    ClassDB::bind_method("is_pressed", &InputEvent::is_pressed);
    ClassDB::bind_method("is_echo", &InputEvent::is_echo);
    ClassDB::bind_method("as_text", &InputEvent::as_text);
    ClassDB::bind_method("shortcut_match", &InputEvent::shortcut_match, true);
    ClassDB::bind_method("is_action_type", &InputEvent::is_action_type);
    ClassDB::bind_method("accumulate", &InputEvent::accumulate);
    ClassDB::bind_method("xformed_by", &InputEvent::xformed_by, Vector2());
    ClassDB::add_property("InputEvent", PropertyInfo(Variant::INT, "device"), "set_device", "get_device");
}

void InputEventWithModifiers::set_modifiers_from_event(const InputEventWithModifiers* p_event) {
    set_alt(p_event->get_alt());
    set_shift(p_event->get_shift());
    set_control(p_event->get_control());
    set_metakey(p_event->get_metakey());
}

uint32_t InputEventWithModifiers::get_modifiers_mask() const {
    uint32_t mask = 0;
    if (control) mask |= KEY_MASK_CTRL;
    if (shift) mask |= KEY_MASK_SHIFT;
    if (alt) mask |= KEY_MASK_ALT;
    if (meta) mask |= KEY_MASK_META;
    return mask;
}

void InputEventWithModifiers::_bind_methods() {
    typedef InputEventWithModifiers C;
    ClassDB::bind_method("set_alt", &C::set_alt);
    ClassDB::bind_method("get_alt", &C::get_alt);
    ClassDB::bind_method("set_shift", &C::set_shift);
    ClassDB::bind_method("get_shift", &C::get_shift);
    ClassDB::bind_method("set_control", &C::set_control);
    ClassDB::bind_method("get_control", &C::get_control);
    ClassDB::bind_method("set_metakey", &C::set_metakey);
    ClassDB::bind_method("get_metakey", &C::get_metakey);
    ClassDB::bind_method("set_command", &C::set_command);
    ClassDB::bind_method("get_command", &C::get_command);
    const StringName cls = "InputEventWithModifiers";
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "alt"), "set_alt", "get_alt");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "shift"), "set_shift", "get_shift");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "control"), "set_control", "get_control");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "meta"), "set_metakey", "get_metakey");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "command"), "set_command", "get_command");
}

void InputEventKey::_bind_methods() {
    typedef InputEventKey C;
    ClassDB::bind_method("set_pressed", &C::set_pressed);
    ClassDB::bind_method("set_scancode", &C::set_scancode);
    ClassDB::bind_method("get_scancode", &C::get_scancode);
    ClassDB::bind_method("set_physical_scancode", &C::set_physical_scancode);
    ClassDB::bind_method("get_physical_scancode", &C::get_physical_scancode);
    ClassDB::bind_method("set_unicode", &C::set_unicode);
    ClassDB::bind_method("get_unicode", &C::get_unicode);
    ClassDB::bind_method("set_echo", &C::set_echo);
    ClassDB::bind_method("get_scancode_with_modifiers", &C::get_scancode_with_modifiers);
    ClassDB::bind_method("get_physical_scancode_with_modifiers", &C::get_physical_scancode_with_modifiers);
    const StringName cls = "InputEventKey";
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "scancode"), "set_scancode", "get_scancode");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physical_scancode"), "set_physical_scancode",
                          "get_physical_scancode");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}

void InputEventMouse::_bind_methods() {
    typedef InputEventMouse C;
    ClassDB::bind_method("set_button_mask", &C::set_button_mask);
    ClassDB::bind_method("get_button_mask", &C::get_button_mask);
    ClassDB::bind_method("set_position", &C::set_position);
    ClassDB::bind_method("get_position", &C::get_position);
    ClassDB::bind_method("set_global_position", &C::set_global_position);
    ClassDB::bind_method("get_global_position", &C::get_global_position);
    const StringName cls = "InputEventMouse";
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_mask"), "set_button_mask",
                          "get_button_mask");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "global_position"), "set_global_position",
                          "get_global_position");
}

void InputEventMouseButton::_bind_methods() {
    typedef InputEventMouseButton C;
    ClassDB::bind_method("set_factor", &C::set_factor);
    ClassDB::bind_method("get_factor", &C::get_factor);
    ClassDB::bind_method("set_button_index", &C::set_button_index);
    ClassDB::bind_method("get_button_index", &C::get_button_index);
    ClassDB::bind_method("set_pressed", &C::set_pressed);
    ClassDB::bind_method("set_doubleclick", &C::set_doubleclick);
    ClassDB::bind_method("is_doubleclick", &C::is_doubleclick);
    const StringName cls = "InputEventMouseButton";
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "factor"), "set_factor", "get_factor");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_index"), "set_button_index",
                          "get_button_index");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "doubleclick"), "set_doubleclick",
                          "is_doubleclick");
}

bool InputEventJoypadMotion::is_pressed() const {
    return std::fabs(axis_value) >= 0.5f;
}

void InputEventJoypadMotion::_bind_methods() {
    typedef InputEventJoypadMotion C;
    ClassDB::bind_method("set_axis", &C::set_axis);
    ClassDB::bind_method("get_axis", &C::get_axis);
    ClassDB::bind_method("set_axis_value", &C::set_axis_value);
    ClassDB::bind_method("get_axis_value", &C::get_axis_value);
    const StringName cls = "InputEventJoypadMotion";
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "axis"), "set_axis", "get_axis");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "axis_value"), "set_axis_value", "get_axis_value");
}

void InputEventJoypadButton::_bind_methods() {
    typedef InputEventJoypadButton C;
    ClassDB::bind_method("set_button_index", &C::set_button_index);
    ClassDB::bind_method("get_button_index", &C::get_button_index);
    ClassDB::bind_method("set_pressure", &C::set_pressure);
    ClassDB::bind_method("get_pressure", &C::get_pressure);
    ClassDB::bind_method("set_pressed", &C::set_pressed);
    const StringName cls = "InputEventJoypadButton";
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_index"), "set_button_index",
                          "get_button_index");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "pressure"), "set_pressure", "get_pressure");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}
