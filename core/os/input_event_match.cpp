// How a stored input event accepts an incoming one for an action: the rule
// of each event kind, and the pressed state and strengths it reports.

#include <cmath>

#include "core/math/math_funcs.h"
#include "core/os/input_event.h"

namespace {

// Writes the outputs that are given; buttons and keys are all or nothing.
void input_match_write(bool* r_pressed, float* r_strength, float* r_raw_strength, bool p_pressed,
                       float p_strength, float p_raw_strength) {
    if (r_pressed) *r_pressed = p_pressed;
    if (r_strength) *r_strength = p_strength;
    if (r_raw_strength) *r_raw_strength = p_raw_strength;
}

void input_match_write_button(bool* r_pressed, float* r_strength, float* r_raw_strength, bool p_pressed) {
    const float strength = p_pressed ? 1.0f : 0.0f;
    input_match_write(r_pressed, r_strength, r_raw_strength, p_pressed, strength, strength);
}

} // namespace

bool InputEvent::action_match(const Ref<InputEvent>&, bool, bool*, float*, float*, float) const {
    return false;
}

bool InputEventWithModifiers::_modifiers_match(const InputEventWithModifiers& p_event, bool p_pressed,
                                               bool p_exact_match) const {
    const uint32_t mine = get_modifiers_mask();
    const uint32_t theirs = p_event.get_modifiers_mask();
    // A release is accepted whatever is held, so letting go of the modifier
    // first still releases the action.
    if (p_pressed && (mine & theirs) != mine) return false;
    return !p_exact_match || mine == theirs;
}

bool InputEventKey::action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed,
                                 float* r_strength, float* r_raw_strength, float) const {
    const InputEventKey* key = input_event_as<InputEventKey>(p_event);
    if (!key) return false;
    const bool same_key = get_scancode() != 0 ? get_scancode() == key->get_scancode()
                                              : get_physical_scancode() == key->get_physical_scancode();
    if (!same_key || !_modifiers_match(*key, key->is_pressed(), p_exact_match)) return false;
    input_match_write_button(r_pressed, r_strength, r_raw_strength, key->is_pressed());
    return true;
}

bool InputEventMouseButton::action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed,
                                         float* r_strength, float* r_raw_strength, float) const {
    const InputEventMouseButton* button = input_event_as<InputEventMouseButton>(p_event);
    if (!button || get_button_index() != button->get_button_index()) return false;
    if (!_modifiers_match(*button, button->is_pressed(), p_exact_match)) return false;
    input_match_write_button(r_pressed, r_strength, r_raw_strength, button->is_pressed());
    return true;
}

bool InputEventJoypadButton::action_match(const Ref<InputEvent>& p_event, bool, bool* r_pressed,
                                          float* r_strength, float* r_raw_strength, float) const {
    const InputEventJoypadButton* button = input_event_as<InputEventJoypadButton>(p_event);
    if (!button || get_button_index() != button->get_button_index()) return false;
    input_match_write_button(r_pressed, r_strength, r_raw_strength, button->is_pressed());
    return true;
}

bool InputEventJoypadMotion::action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed,
                                          float* r_strength, float* r_raw_strength, float p_deadzone) const {
    const InputEventJoypadMotion* motion = input_event_as<InputEventJoypadMotion>(p_event);
    if (!motion || get_axis() != motion->get_axis()) return false;
    const float value = motion->get_axis_value();
    const bool same_direction = (get_axis_value() < 0.0f) == (value < 0.0f);
    if (p_exact_match && !same_direction) return false;
    // A value pointing the other way releases the action; 0 counts as either way.
    if (!same_direction && value != 0.0f) {
        input_match_write(r_pressed, r_strength, r_raw_strength, false, 0.0f, 0.0f);
        return true;
    }
    const float v = std::fabs(value);
    const bool pressed = v >= p_deadzone;
    float strength = 0.0f;
    if (pressed) {
        // A dead zone of exactly 1 would divide by zero: full strength at full travel.
        strength = p_deadzone == 1.0f ? 1.0f : CLAMP((v - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
    }
    input_match_write(r_pressed, r_strength, r_raw_strength, pressed, strength, v);
    return true;
}
