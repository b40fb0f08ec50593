#pragma once

// Input events: small reference-counted resources that carry one piece of
// user input. InputEvent holds the device id, InputEventWithModifiers the
// four modifier flags; the key, mouse-button and joypad events add what
// their input carries.

#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/resource.h"

enum ButtonList {
    BUTTON_LEFT = 1,
    BUTTON_RIGHT = 2,
    BUTTON_MIDDLE = 3,
    BUTTON_WHEEL_UP = 4,
    BUTTON_WHEEL_DOWN = 5,
    BUTTON_WHEEL_LEFT = 6,
    BUTTON_WHEEL_RIGHT = 7,
    BUTTON_XBUTTON1 = 8,
    BUTTON_XBUTTON2 = 9,
    BUTTON_MASK_LEFT = (1 << (BUTTON_LEFT - 1)),
    BUTTON_MASK_RIGHT = (1 << (BUTTON_RIGHT - 1)),
    BUTTON_MASK_MIDDLE = (1 << (BUTTON_MIDDLE - 1)),
    BUTTON_MASK_XBUTTON1 = (1 << (BUTTON_XBUTTON1 - 1)),
    BUTTON_MASK_XBUTTON2 = (1 << (BUTTON_XBUTTON2 - 1)),
};

class InputEventAction;

class InputEvent : public Resource {
    ORVCLASS(InputEvent, Resource)

    int device = 0;

protected:
    static void _bind_methods();

public:
    // Mouse events emulated from touch input, and events the engine makes for itself.
    static constexpr int DEVICE_ID_TOUCH_MOUSE = -1;
    static constexpr int DEVICE_ID_INTERNAL = -2;

    void set_device(int p_device) { device = p_device; }
    int get_device() const { return device; }

    virtual bool is_pressed() const { return false; }
    virtual bool is_echo() const { return false; }
    virtual String as_text() const { return String(); }
    // The event as seen through a 2D transform: events with positions give a
    // transformed copy, all others themselves.
    virtual Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs = Vector2()) const;
    // Whether p_event triggers a shortcut defined by this event.
    virtual bool shortcut_match(const Ref<InputEvent>& p_event, bool p_exact_match = true) const {
        (void)p_event;
        (void)p_exact_match;
        return false;
    }
    virtual bool is_action_type() const { return false; }
    // Merges a later event of the same kind into this one; true when it did.
    virtual bool accumulate(const Ref<InputEvent>& p_event) {
        (void)p_event;
        return false;
    }
    // The event as an action event, or null: one call where the action map
    // asks it for every action.
    virtual const InputEventAction* as_action_event() const { return nullptr; }

    // Whether this event, stored in an action, accepts p_event. Only on a
    // match are the outputs that are given written: the pressed state, the
    // strength (dead zone applied) and the raw strength. A bare event never
    // matches.
    virtual bool action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed,
                              float* r_strength, float* r_raw_strength, float p_deadzone) const;
};

// Pieces of the events' text forms: reals in their shortest decimal form, a
// vector as "x, y", a flag as "true" or "false".
String input_event_vector_text(const Vector2& p_vec);
String input_event_bool_text(bool p_value);

// Down-casts an incoming event by its class marker: the action map asks
// every stored event about every incoming one, and a failed dynamic_cast
// walks the whole type hierarchy. Null for a null event or another class.
template <class T> const T* input_event_as(const Ref<InputEvent>& p_event) {
    const InputEvent* event = p_event.ptr();
    return event && event->is_class_ptr(T::get_class_ptr_static()) ? static_cast<const T*>(event) : nullptr;
}

class InputEventWithModifiers : public InputEvent {
    ORVCLASS(InputEventWithModifiers, InputEvent)

    bool shift = false;
    bool alt = false;
    bool control = false;
    bool meta = false;

protected:
    static void _bind_methods();

public:
    void set_shift(bool p_enabled) { shift = p_enabled; }
    bool get_shift() const { return shift; }
    void set_alt(bool p_enabled) { alt = p_enabled; }
    bool get_alt() const { return alt; }
    void set_control(bool p_enabled) { control = p_enabled; }
    bool get_control() const { return control; }
    void set_metakey(bool p_enabled) { meta = p_enabled; }
    bool get_metakey() const { return meta; }
    // The command modifier is Control on this platform.
    void set_command(bool p_enabled) { control = p_enabled; }
    bool get_command() const { return control; }

    // Copies the four flags; the device and everything else stay.
    void set_modifiers_from_event(const InputEventWithModifiers* p_event);
    // The flags as key-code modifier bits.
    uint32_t get_modifiers_mask() const;

protected:
    // The modifier rule of key and mouse-button actions: a pressed event must
    // hold every modifier of this one; an exact match needs equal sets.
    bool _modifiers_match(const InputEventWithModifiers& p_event, bool p_pressed, bool p_exact_match) const;
};

class InputEventKey : public InputEventWithModifiers {
    ORVCLASS(InputEventKey, InputEventWithModifiers)

    bool pressed = false;
    uint32_t scancode = 0;
    uint32_t physical_scancode = 0;
    uint32_t unicode = 0;
    bool echo = false;

protected:
    static void _bind_methods();

public:
    void set_pressed(bool p_pressed) { pressed = p_pressed; }
    bool is_pressed() const override { return pressed; }
    void set_scancode(uint32_t p_scancode) { scancode = p_scancode; }
    uint32_t get_scancode() const { return scancode; }
    void set_physical_scancode(uint32_t p_scancode) { physical_scancode = p_scancode; }
    uint32_t get_physical_scancode() const { return physical_scancode; }
    void set_unicode(uint32_t p_unicode) { unicode = p_unicode; }
    uint32_t get_unicode() const { return unicode; }
    void set_echo(bool p_echo) { echo = p_echo; }
    bool is_echo() const override { return echo; }
    bool is_action_type() const override { return true; }

    uint32_t get_scancode_with_modifiers() const { return scancode | get_modifiers_mask(); }
    uint32_t get_physical_scancode_with_modifiers() const { return physical_scancode | get_modifiers_mask(); }

    // By key code, or by physical key code when this event has no key code.
    bool action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed, float* r_strength,
                      float* r_raw_strength, float p_deadzone) const override;
};

class InputEventMouse : public InputEventWithModifiers {
    ORVCLASS(InputEventMouse, InputEventWithModifiers)

    int button_mask = 0;
    Vector2 pos;
    Vector2 global_pos;

protected:
    static void _bind_methods();

public:
    void set_button_mask(int p_mask) { button_mask = p_mask; }
    int get_button_mask() const { return button_mask; }
    void set_position(const Vector2& p_pos) { pos = p_pos; }
    Vector2 get_position() const { return pos; }
    void set_global_position(const Vector2& p_pos) { global_pos = p_pos; }
    Vector2 get_global_position() const { return global_pos; }
};

class InputEventMouseButton : public InputEventMouse {
    ORVCLASS(InputEventMouseButton, InputEventMouse)

    float factor = 1.0f;
    int button_index = 0;
    bool pressed = false;
    bool doubleclick = false;

protected:
    static void _bind_methods();

public:
    void set_factor(float p_factor) { factor = p_factor; }
    float get_factor() const { return factor; }
    void set_button_index(int p_index) { button_index = p_index; }
    int get_button_index() const { return button_index; }
    void set_pressed(bool p_pressed) { pressed = p_pressed; }
    bool is_pressed() const override { return pressed; }
    void set_doubleclick(bool p_doubleclick) { doubleclick = p_doubleclick; }
    bool is_doubleclick() const { return doubleclick; }
    bool is_action_type() const override { return true; }

    bool action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed, float* r_strength,
                      float* r_raw_strength, float p_deadzone) const override;
    // Same button; with p_exact_match also the same modifiers. The pressed
    // state plays no part.
    bool shortcut_match(const Ref<InputEvent>& p_event, bool p_exact_match) const override;
    String as_text() const override;
    Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const override;
};

class InputEventJoypadMotion : public InputEvent {
    ORVCLASS(InputEventJoypadMotion, InputEvent)

    int axis = 0;
    float axis_value = 0.0f;

protected:
    static void _bind_methods();

public:
    void set_axis(int p_axis) { axis = p_axis; }
    int get_axis() const { return axis; }
    void set_axis_value(float p_value) { axis_value = p_value; }
    float get_axis_value() const { return axis_value; }
    // An axis counts as pressed from half way.
    bool is_pressed() const override;
    bool is_action_type() const override { return true; }

    // By axis; an exact match also needs the same direction. The dead zone
    // shapes the pressed state and the strength.
    bool action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed, float* r_strength,
                      float* r_raw_strength, float p_deadzone) const override;
    // Same axis; with p_exact_match also the same direction.
    bool shortcut_match(const Ref<InputEvent>& p_event, bool p_exact_match) const override;
    String as_text() const override;
};

class InputEventJoypadButton : public InputEvent {
    ORVCLASS(InputEventJoypadButton, InputEvent)

    int button_index = 0;
    bool pressed = false;
    float pressure = 0.0f;

protected:
    static void _bind_methods();

public:
    void set_button_index(int p_index) { button_index = p_index; }
    int get_button_index() const { return button_index; }
    void set_pressed(bool p_pressed) { pressed = p_pressed; }
    bool is_pressed() const override { return pressed; }
    void set_pressure(float p_pressure) { pressure = p_pressure; }
    float get_pressure() const { return pressure; }
    bool is_action_type() const override { return true; }

    bool action_match(const Ref<InputEvent>& p_event, bool p_exact_match, bool* r_pressed, float* r_strength,
                      float* r_raw_strength, float p_deadzone) const override;
    // Same button; the exact-match flag plays no part.
    bool shortcut_match(const Ref<InputEvent>& p_event, bool p_exact_match) const override;
    String as_text() const override;
};
