#pragma once

// Pointer motion: where the pointer is now, how far it moved since the last
// event, its speed, and the pen's pressure, tilt and eraser end.

#include "core/os/input_event.h"

class InputEventMouseMotion : public InputEventMouse {
    ORVCLASS(InputEventMouseMotion, InputEventMouse)

    Vector2 tilt;
    float pressure = 0.0f;
    bool pen_inverted = false;
    Vector2 relative;
    Vector2 speed;

protected:
    static void _bind_methods();

public:
    void set_tilt(const Vector2& p_tilt) { tilt = p_tilt; }
    Vector2 get_tilt() const { return tilt; }
    void set_pressure(float p_pressure) { pressure = p_pressure; }
    float get_pressure() const { return pressure; }
    void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
    bool get_pen_inverted() const { return pen_inverted; }
    void set_relative(const Vector2& p_relative) { relative = p_relative; }
    Vector2 get_relative() const { return relative; }
    void set_speed(const Vector2& p_speed) { speed = p_speed; }
    Vector2 get_speed() const { return speed; }

    String as_text() const override;
    Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const override;
    // A later motion with the same buttons and modifiers: its positions and
    // speed, the sum of both relative moves.
    bool accumulate(const Ref<InputEvent>& p_event) override;
};
