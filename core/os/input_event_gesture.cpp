#include "core/os/input_event_gesture.h"

#include "core/class_db.h"

void InputEventGesture::_bind_methods() {
    ClassDB::bind_method("set_position", &InputEventGesture::set_position);
    ClassDB::bind_method("get_position", &InputEventGesture::get_position);
    ClassDB::add_property("InputEventGesture", PropertyInfo(Variant::VECTOR2, "position"), "set_position",
                          "get_position");
}

String InputEventMagnifyGesture::as_text() const {
    return "InputEventMagnifyGesture : factor=" + rtos(factor) + ", position=(" +
           input_event_vector_text(get_position()) + ")";
}

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    Ref<InputEventMagnifyGesture> magnify;
    magnify.instance();
    magnify->set_device(get_device());
    magnify->set_modifiers_from_event(this);
    magnify->set_position(p_xform.xform(get_position() + p_local_ofs));
    magnify->set_factor(factor);
    return magnify;
}

void InputEventMagnifyGesture::_bind_methods() {
    ClassDB::bind_method("set_factor", &InputEventMagnifyGesture::set_factor);
    ClassDB::bind_method("get_factor", &InputEventMagnifyGesture::get_factor);
    ClassDB::add_property("InputEventMagnifyGesture", PropertyInfo(Variant::REAL, "factor"), "set_factor",
                          "get_factor");
}

String InputEventPanGesture::as_text() const {
    return "InputEventPanGesture : delta=(" + input_event_vector_text(delta) + "), position=(" +
           input_event_vector_text(get_position()) + ")";
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    Ref<InputEventPanGesture> pan;
    pan.instance();
    pan->set_device(get_device());
    pan->set_modifiers_from_event(this);
    pan->set_position(p_xform.xform(get_position() + p_local_ofs));
    pan->set_delta(delta);
    return pan;
}

void InputEventPanGesture::_bind_methods() {
    ClassDB::bind_method("set_delta", &InputEventPanGesture::set_delta);
    ClassDB::bind_method("get_delta", &InputEventPanGesture::get_delta);
    ClassDB::add_property("InputEventPanGesture", PropertyInfo(Variant::VECTOR2, "delta"), "set_delta",
                          "get_delta");
}
