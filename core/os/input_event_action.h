#pragma once

// An action pressed or released by name rather than by a device: touch
// buttons and scripts make them. The action map recognises one by its name
// and takes its pressed state and, when pressed, its strength from it.

#include "core/os/input_event.h"

class InputEventAction : public InputEvent {
    ORVCLASS(InputEventAction, InputEvent)

    StringName action;
    bool pressed = false;
    float strength = 1.0f;

protected:
    static void _bind_methods();

public:
    void set_action(const StringName& p_action) { action = p_action; }
    StringName get_action() const { return action; }
    void set_pressed(bool p_pressed) { pressed = p_pressed; }
    bool is_pressed() const override { return pressed; }
    // Kept within 0 to 1.
    void set_strength(float p_strength);
    float get_strength() const { return strength; }
    bool is_action_type() const override { return true; }
    const InputEventAction* as_action_event() const override { return this; }

    // Another action event of the same name; its own strength is not used.
    bool action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed, float* r_strength,
                      float* r_raw_strength, float p_deadzone) const override;
};
