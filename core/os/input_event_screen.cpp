#include "core/os/input_event_screen.h"

#include "core/class_db.h"

String InputEventScreenTouch::as_text() const {
    return "InputEventScreenTouch : index=" + itos(index) + ", pressed=" + input_event_bool_text(pressed) +
           ", position=(" + input_event_vector_text(pos) + ")";
}

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    Ref<InputEventScreenTouch> touch;
    touch.instance();
    touch->set_device(get_device());
    touch->set_index(index);
    touch->set_pressed(pressed);
    touch->set_position(p_xform.xform(pos + p_local_ofs));
    return touch;
}

void InputEventScreenTouch::_bind_methods() {
    typedef InputEventScreenTouch C;
    ClassDB::bind_method("set_index", &C::set_index);
    ClassDB::bind_method("get_index", &C::get_index);
    ClassDB::bind_method("set_position", &C::set_position);
    ClassDB::bind_method("get_position", &C::get_position);
    ClassDB::bind_method("set_pressed", &C::set_pressed);
    const StringName cls = "InputEventScreenTouch";
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}

String InputEventScreenDrag::as_text() const {
    return "InputEventScreenDrag : index=" + itos(index) + ", position=(" + input_event_vector_text(pos) +
           "), relative=(" + input_event_vector_text(relative) + "), speed=(" + input_event_vector_text(speed) +
           ")";
}

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D& p_xform, const Vector2& p_local_ofs) const {
    Ref<InputEventScreenDrag> drag;
    drag.instance();
    drag->set_device(get_device());
    drag->set_index(index);
    drag->set_position(p_xform.xform(pos + p_local_ofs));
    drag->set_relative(p_xform.basis_xform(relative));
    drag->set_speed(p_xform.basis_xform(speed));
    return drag;
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent>& p_event) {
    const InputEventScreenDrag* newer = input_event_as<InputEventScreenDrag>(p_event);
    if (!newer || newer->index != index) return false;
    pos = newer->pos;
    speed = newer->speed;
    relative += newer->relative;
    return true;
}

void InputEventScreenDrag::_bind_methods() {
    typedef InputEventScreenDrag C;
    ClassDB::bind_method("set_index", &C::set_index);
    ClassDB::bind_method("get_index", &C::get_index);
    ClassDB::bind_method("set_position", &C::set_position);
    ClassDB::bind_method("get_position", &C::get_position);
    ClassDB::bind_method("set_relative", &C::set_relative);
    ClassDB::bind_method("get_relative", &C::get_relative);
    ClassDB::bind_method("set_speed", &C::set_speed);
    ClassDB::bind_method("get_speed", &C::get_speed);
    const StringName cls = "InputEventScreenDrag";
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "relative"), "set_relative", "get_relative");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "speed"), "set_speed", "get_speed");
}
