// What scripts and other languages reach of every object by name: the
// methods, the "script_changed" signal and the constants of the root class.
// Member lookups climb the class tree, so every class offers all of them.

#include "core/class_db.h"
#include "core/object.h"

void Object::_bind_methods() {
    ClassDB::bind_method("get_class", &Object::get_class);
    ClassDB::bind_method("is_class", &Object::is_class);
    ClassDB::bind_method("set", &Object::_set_bind);
    ClassDB::bind_method("get", &Object::_get_bind);
    ClassDB::bind_method("set_indexed", &Object::_set_indexed_bind);
    ClassDB::bind_method("get_indexed", &Object::_get_indexed_bind);
    ClassDB::bind_method("get_property_list", &Object::_get_property_list_bind);
    ClassDB::bind_method("get_method_list", &Object::_get_method_list_bind);
    ClassDB::bind_method("notification", &Object::notification, false);
    ClassDB::bind_method("to_string", &Object::to_string);
    ClassDB::bind_method("get_instance_id", &Object::get_instance_id);
    ClassDB::bind_method("set_script", &Object::set_script);
    ClassDB::bind_method("get_script", &Object::get_script);
    ClassDB::bind_method("set_meta", &Object::set_meta);
    ClassDB::bind_method("remove_meta", &Object::remove_meta);
    ClassDB::bind_method("get_meta", &Object::get_meta, Variant());
    ClassDB::bind_method("has_meta", &Object::has_meta);
    ClassDB::bind_method("get_meta_list", &Object::_get_meta_list_bind);
    ClassDB::bind_method("add_user_signal", &Object::_add_user_signal, Array());
    ClassDB::bind_method("has_user_signal", &Object::_has_user_signal);

    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "emit_signal", &Object::_emit_signal,
                                MethodInfo("emit_signal", PropertyInfo(Variant::STRING, "signal")), varray(),
                                false);
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind,
                                MethodInfo("call", PropertyInfo(Variant::STRING, "method")), varray(), true);
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred", &Object::_call_deferred_bind,
                                MethodInfo("call_deferred", PropertyInfo(Variant::STRING, "method")), varray(),
                                false);

    ClassDB::bind_method("set_deferred", &Object::set_deferred);
    ClassDB::bind_method("callv", &Object::callv);
    ClassDB::bind_method("has_method", &Object::has_method);
    ClassDB::bind_method("has_signal", &Object::has_signal);
    ClassDB::bind_method("get_signal_list", &Object::_get_signal_list);
    ClassDB::bind_method("get_signal_connection_list", &Object::_get_signal_connection_list);
    ClassDB::bind_method("get_incoming_connections", &Object::_get_incoming_connections);
    ClassDB::bind_method("connect", &Object::connect, Array(), 0);
    ClassDB::bind_method("disconnect", &Object::disconnect);
    ClassDB::bind_method("is_connected", &Object::is_connected);
    ClassDB::bind_method("set_block_signals", &Object::set_block_signals);
    ClassDB::bind_method("is_blocking_signals", &Object::is_blocking_signals);
    ClassDB::bind_method("property_list_changed_notify", &Object::property_list_changed_notify);
    ClassDB::bind_method("set_message_translation", &Object::set_message_translation);
    ClassDB::bind_method("can_translate_messages", &Object::can_translate_messages);
    ClassDB::bind_method("tr", &Object::tr);
    ClassDB::bind_method("is_queued_for_deletion", &Object::is_queued_for_deletion);

    // Answered by the dynamic call itself; described here so that listings show it.
    ClassDB::add_virtual_method("Object", MethodInfo("free"), false);

    ClassDB::add_signal("Object", MethodInfo("script_changed"));

    BIND_CONSTANT(NOTIFICATION_POSTINITIALIZE);
    BIND_CONSTANT(NOTIFICATION_PREDELETE);
    BIND_CONSTANT(CONNECT_DEFERRED);
    BIND_CONSTANT(CONNECT_PERSIST);
    BIND_CONSTANT(CONNECT_ONESHOT);
    BIND_CONSTANT(CONNECT_REFERENCE_COUNTED);
}
