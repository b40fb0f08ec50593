#include "core/os/input_event_mouse_motion.h"

#include "core/class_db.h"

void InputEventMouseMotion::_bind_methods() {
    typedef InputEventMouseMotion C;
    ClassDB::bind_method("set_tilt", &C::set_tilt);
    ClassDB::bind_method("get_tilt", &C::get_tilt);
    ClassDB::bind_method("set_pressure", &C::set_pressure);
    ClassDB::bind_method("get_pressure", &C::get_pressure);
    ClassDB::bind_method("set_pen_inverted", &C::set_pen_inverted);
    ClassDB::bind_method("get_pen_inverted", &C::get_pen_inverted);
    ClassDB::bind_method("set_relative", &C::set_relative);
    ClassDB::bind_method("get_relative", &C::get_relative);
    ClassDB::bind_method("set_speed", &C::set_speed);
    ClassDB::bind_method("get_speed", &C::get_speed);
    const StringName cls = "InputEventMouseMotion";
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "pressure"), "set_pressure", "get_pressure");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "relative"), "set_relative", "get_relative");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "speed"), "set_speed", "get_speed");
}
