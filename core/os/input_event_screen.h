#pragma once

// Touch-screen input: a finger put down or lifted (ScreenTouch) and a finger
// moving (ScreenDrag), each naming the finger by its index.

#include "core/os/input_event.h"

class InputEventScreenTouch : public InputEvent {
    ORVCLASS(InputEventScreenTouch, InputEvent)

    int index = 0;
    Vector2 pos;
    bool pressed = false;

protected:
    static void _bind_methods();

public:
    void set_index(int p_index) { index = p_index; }
    int get_index() const { return index; }
    void set_position(const Vector2& p_pos) { pos = p_pos; }
    Vector2 get_position() const { return pos; }
    void set_pressed(bool p_pressed) { pressed = p_pressed; }
    bool is_pressed() const override { return pressed; }

    String as_text() const override;
    Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const override;
};

class InputEventScreenDrag : public InputEvent {
    ORVCLASS(InputEventScreenDrag, InputEvent)

    int index = 0;
    Vector2 pos;
    Vector2 relative;
    Vector2 speed;

protected:
    static void _bind_methods();

public:
    void set_index(int p_index) { index = p_index; }
    int get_index() const { return index; }
    void set_position(const Vector2& p_pos) { pos = p_pos; }
    Vector2 get_position() const { return pos; }
    void set_relative(const Vector2& p_relative) { relative = p_relative; }
    Vector2 get_relative() const { return relative; }
    void set_speed(const Vector2& p_speed) { speed = p_speed; }
    Vector2 get_speed() const { return speed; }

    String as_text() const override;
    Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const override;
    // A newer drag of the same finger: its position and speed, the sum of
    // both relative moves. Device ids are not compared.
    bool accumulate(const Ref<InputEvent>& p_event) override;
};
