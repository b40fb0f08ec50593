// The base bodies of scripts and script instances, and the script-visible
// face of Script.

#include "core/script_language.h"

#include "core/class_db.h"
#include "core/script_debugger.h"

// --- Script instance ---------------------------------------------------------------------

namespace {

// The fixed-argument call forms take at most this many values.
constexpr int SCRIPT_CALL_ARG_MAX = 8;

// The leading arguments before the first Nil: a Nil ends the list.
int script_leading_arguments(const Variant** p_args) {
    int count = 0;
    while (count < SCRIPT_CALL_ARG_MAX && p_args[count]->get_type() != Variant::NIL) count++;
    return count;
}

} // namespace

Variant ScriptInstance::call(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2,
                             const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                             const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    const Variant* args[SCRIPT_CALL_ARG_MAX] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4,
                                            &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    Variant::CallError error;
    return call(p_method, args, script_leading_arguments(args), error);
}

void ScriptInstance::call_multilevel(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2,
                                     const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                                     const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    const Variant* args[SCRIPT_CALL_ARG_MAX] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4,
                                            &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    call_multilevel(p_method, args, script_leading_arguments(args));
}

void ScriptInstance::call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount) {
    Variant::CallError error;
    call(p_method, p_args, p_argcount, error);
}

void ScriptInstance::call_multilevel_reversed(const StringName& p_method, const Variant** p_args,
                                              int p_argcount) {
    Variant::CallError error;
    call(p_method, p_args, p_argcount, error);
}

void ScriptInstance::get_property_state(List<Pair<StringName, Variant>>& r_state) {
    List<PropertyInfo> props;
    get_property_list(&props);
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        if (!(E->get().usage & PROPERTY_USAGE_STORAGE)) continue;
        const StringName name = E->get().name;
        Variant value;
        if (get(name, value)) r_state.push_back(Pair<StringName, Variant>(name, value));
    }
}

// --- Script -------------------------------------------------------------------------------

void Script::_notification(int p_what) {
    if (p_what != NOTIFICATION_POSTINITIALIZE) return;
    if (ScriptDebugger* debugger = ScriptDebugger::get_singleton()) debugger->set_break_language(get_language());
}

Variant Script::_get_property_default_value(const StringName& p_property) {
    Variant ret;
    get_property_default_value(p_property, ret);
    return ret;
}

Array Script::_get_script_property_list() {
    List<PropertyInfo> list;
    get_script_property_list(&list);
    Array ret;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) ret.push_back(Dictionary(E->get()));
    return ret;
}

namespace {

Array script_method_infos_to_array(const List<MethodInfo>& p_list) {
    Array ret;
    for (const List<MethodInfo>::Element* E = p_list.front(); E; E = E->next()) ret.push_back(Dictionary(E->get()));
    return ret;
}

} // namespace

Array Script::_get_script_method_list() {
    List<MethodInfo> list;
    get_script_method_list(&list);
    return script_method_infos_to_array(list);
}

Array Script::_get_script_signal_list() {
    List<MethodInfo> list;
    get_script_signal_list(&list);
    return script_method_infos_to_array(list);
}

Dictionary Script::_get_script_constant_map() {
    Map<StringName, Variant> constants;
    get_constants(&constants);
    Dictionary ret;
    for (const Map<StringName, Variant>::Element* E = constants.front(); E; E = E->next()) {
        ret[String(E->key())] = E->value();
    }
    return ret;
}

void Script::_bind_methods() {
    ClassDB::bind_method("can_instance", &Script::can_instance);
    ClassDB::bind_method("instance_has", &Script::instance_has);
    ClassDB::bind_method("has_source_code", &Script::has_source_code);
    ClassDB::bind_method("get_source_code", &Script::get_source_code);
    ClassDB::bind_method("set_source_code", &Script::set_source_code);
    ClassDB::bind_method("reload", &Script::reload, false);
    ClassDB::bind_method("get_base_script", &Script::get_base_script);
    ClassDB::bind_method("get_instance_base_type", &Script::get_instance_base_type);
    ClassDB::bind_method("has_script_signal", &Script::has_script_signal);
    ClassDB::bind_method("get_script_property_list", &Script::_get_script_property_list);
    ClassDB::bind_method("get_script_method_list", &Script::_get_script_method_list);
    ClassDB::bind_method("get_script_signal_list", &Script::_get_script_signal_list);
    ClassDB::bind_method("get_script_constant_map", &Script::_get_script_constant_map);
    ClassDB::bind_method("get_property_default_value", &Script::_get_property_default_value);
    ClassDB::bind_method("is_tool", &Script::is_tool);

    ClassDB::add_property("Script", PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", 0),
                          "set_source_code", "get_source_code");
}
