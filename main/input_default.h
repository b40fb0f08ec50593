#pragma once

// The input singleton: takes every input event of the platform, holds
// motion events back and merges them while accumulated input is on, keeps
// what is held down (keys, mouse buttons, input-map actions), the mouse
// position and speed, and hands each event to the main loop. One recursive lock guards it, so
// any thread may feed it; the main loop's handlers run under that lock.

#include "core/list.h"
#include "core/map.h"
#include "core/os/input.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/mutex.h"
#include "core/set.h"

class MainLoop;

class InputDefault : public Input {
    ORVCLASS(InputDefault, Input);

    mutable Mutex _lock;
    MainLoop* main_loop = nullptr;
    Set<int> keys_pressed;
    int mouse_button_mask = 0;
    Point2 mouse_pos;
    Vector2 mouse_speed;
    uint64_t last_motion_usec = 0;
    bool use_accumulated_input = true;
    List<Ref<InputEvent>> buffered_events;

    struct ActionState {
        bool pressed = false;
        // The event that last changed the state matched the action exactly.
        bool exact = false;
    };
    // Made on first use and never removed.
    Map<StringName, ActionState> action_states;

    void _parse_input_event_impl(const Ref<InputEvent>& p_event);
    void _update_action_states(const Ref<InputEvent>& p_event);
    void _track_mouse_speed(const Vector2& p_relative);

public:
    void set_main_loop(MainLoop* p_main_loop) { main_loop = p_main_loop; }

    bool is_key_pressed(int p_scancode) const override;
    bool is_mouse_button_pressed(int p_button) const override;
    Point2 get_mouse_position() const override;
    Point2 get_last_mouse_speed() const override;
    int get_mouse_button_mask() const override;
    void set_mouse_position(const Point2& p_position);

    void parse_input_event(const Ref<InputEvent>& p_event) override;
    void flush_buffered_events() override;
    bool is_using_accumulated_input() override { return use_accumulated_input; }
    void set_use_accumulated_input(bool p_enable) override { use_accumulated_input = p_enable; }
    void release_pressed_events() override;

    bool is_action_pressed(const StringName& p_action, bool p_exact = false) const override;
    void action_release(const StringName& p_action) override;
};
