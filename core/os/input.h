#pragma once

// The abstract input singleton: the platform feeds every input event in
// through parse_input_event, and the engine asks it what is held down. The
// one implementation (InputDefault) lives with start-up.

#include "core/math/vector2.h"
#include "core/object.h"
#include "core/os/input_event.h"
#include "core/reference.h"

class Input : public Object {
    ORVCLASS(Input, Object);

    static Input* singleton;

public:
    static Input* get_singleton() { return singleton; }

    virtual bool is_key_pressed(int p_scancode) const = 0;
    virtual bool is_mouse_button_pressed(int p_button) const = 0;
    virtual Point2 get_mouse_position() const = 0;
    virtual Point2 get_last_mouse_speed() const = 0;
    virtual int get_mouse_button_mask() const = 0;
    virtual void parse_input_event(const Ref<InputEvent>& p_event) = 0;
    virtual void flush_buffered_events() = 0;
    virtual bool is_using_accumulated_input() = 0;
    virtual void set_use_accumulated_input(bool p_enable) = 0;
    virtual void release_pressed_events() = 0;

    // Whether the action is held; with p_exact, only when the event that
    // pressed it matched the action's modifiers exactly.
    virtual bool is_action_pressed(const StringName& p_action, bool p_exact = false) const = 0;
    // Marks the action released, whatever holds it.
    virtual void action_release(const StringName& p_action) = 0;

    Input() { singleton = this; }
    ~Input() override {
        if (singleton == this) singleton = nullptr;
    }
};
