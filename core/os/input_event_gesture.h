#pragma once

// Gestures from touch pads and screens: a position with the modifier flags,
// and either a magnification factor or a pan delta.

#include "core/os/input_event.h"

class InputEventGesture : public InputEventWithModifiers {
    ORVCLASS(InputEventGesture, InputEventWithModifiers)

    Vector2 pos;

protected:
    static void _bind_methods();

public:
    void set_position(const Vector2& p_pos) { pos = p_pos; }
    Vector2 get_position() const { return pos; }
};

class InputEventMagnifyGesture : public InputEventGesture {
    ORVCLASS(InputEventMagnifyGesture, InputEventGesture)

    float factor = 1.0f;

protected:
    static void _bind_methods();

public:
    void set_factor(float p_factor) { factor = p_factor; }
    float get_factor() const { return factor; }

    String as_text() const override;
    Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const override;
};

class InputEventPanGesture : public InputEventGesture {
    ORVCLASS(InputEventPanGesture, InputEventGesture)

    Vector2 delta;

protected:
    static void _bind_methods();

public:
    void set_delta(const Vector2& p_delta) { delta = p_delta; }
    Vector2 get_delta() const { return delta; }

    String as_text() const override;
    // The position moves through the transform; the delta is kept as it is.
    Ref<InputEvent> xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const override;
};
