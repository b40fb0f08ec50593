#include "core/io/marshalls.h"

#include "core/class_db.h"

void EncodedObjectAsID::_bind_methods() {
    ClassDB::bind_method("set_object_id", &EncodedObjectAsID::set_object_id);
    ClassDB::bind_method("get_object_id", &EncodedObjectAsID::get_object_id);
    ClassDB::add_property("EncodedObjectAsID", PropertyInfo(Variant::INT, "object_id"), "set_object_id",
                          "get_object_id");
}
