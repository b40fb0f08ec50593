#include "core/os/input_event_midi.h"

#include "core/class_db.h"

String InputEventMIDI::as_text() const {
    return "InputEventMIDI : channel=(" + itos(channel) + "), message=(" + itos(message) + ")";
}

void InputEventMIDI::_bind_methods() {
    typedef InputEventMIDI C;
    ClassDB::bind_method("set_channel", &C::set_channel);
    ClassDB::bind_method("get_channel", &C::get_channel);
    ClassDB::bind_method("set_message", &C::set_message);
    ClassDB::bind_method("get_message", &C::get_message);
    ClassDB::bind_method("set_pitch", &C::set_pitch);
    ClassDB::bind_method("get_pitch", &C::get_pitch);
    ClassDB::bind_method("set_velocity", &C::set_velocity);
    ClassDB::bind_method("get_velocity", &C::get_velocity);
    ClassDB::bind_method("set_instrument", &C::set_instrument);
    ClassDB::bind_method("get_instrument", &C::get_instrument);
    ClassDB::bind_method("set_pressure", &C::set_pressure);
    ClassDB::bind_method("get_pressure", &C::get_pressure);
    ClassDB::bind_method("set_controller_number", &C::set_controller_number);
    ClassDB::bind_method("get_controller_number", &C::get_controller_number);
    ClassDB::bind_method("set_controller_value", &C::set_controller_value);
    ClassDB::bind_method("get_controller_value", &C::get_controller_value);
    const StringName cls = "InputEventMIDI";
    const char* const names[] = {"channel",    "message",  "pitch",
                                 "velocity",   "instrument", "pressure",
                                 "controller_number", "controller_value"};
    for (const char* name : names) {
        ClassDB::add_property(cls, PropertyInfo(Variant::INT, name), StringName(String("set_") + name),
                              StringName(String("get_") + name));
    }
}
