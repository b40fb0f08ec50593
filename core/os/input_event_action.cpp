#include "core/os/input_event_action.h"

#include "core/class_db.h"

void InputEventAction::set_strength(float p_strength) {
    // Written so that NaN, which compares false both ways, also lands on 0.
    strength = p_strength >= 0.0f ? MIN(p_strength, 1.0f) : 0.0f;
}

bool InputEventAction::action_match(const Ref<InputEvent>& p_event, bool, bool* r_pressed, float* r_strength,
                                    float* r_raw_strength, float) const {
    const InputEventAction* other = p_event.is_valid() ? p_event->as_action_event() : nullptr;
    if (!other || other->action != action) return false;
    const float value = other->pressed ? 1.0f : 0.0f;
    if (r_pressed) *r_pressed = other->pressed;
    if (r_strength) *r_strength = value;
    if (r_raw_strength) *r_raw_strength = value;
    return true;
}

void InputEventAction::_bind_methods() {
    typedef InputEventAction C;
    ClassDB::bind_method("set_action", &C::set_action);
    ClassDB::bind_method("get_action", &C::get_action);
    ClassDB::bind_method("set_pressed", &C::set_pressed);
    ClassDB::bind_method("set_strength", &C::set_strength);
    ClassDB::bind_method("get_strength", &C::get_strength);
    const StringName cls = "InputEventAction";
    // Declared as text: scripts write plain strings, interned on the way in.
    ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "action"), "set_action", "get_action");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "strength", PROPERTY_HINT_RANGE, "0,1,0.01"),
                          "set_strength", "get_strength");
}
