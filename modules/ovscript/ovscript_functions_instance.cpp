// inst2dict and dict2inst: a script instance as a dictionary of its class's
// file, its inner-class path and its member values, and back.

#include "core/dictionary.h"
#include "core/io/resource_loader.h"
#include "core/node_path.h"
#include "core/translation.h"
#include "modules/ovscript/ovscript_functions_call.h"
#include "modules/ovscript/ovscript_functions_host.h"

namespace {

using ovscript_builtins::fail_argument;

// Inner classes nest as deeply as source text can spell them; a chain of
// owners longer than this can only be a broken class tree.
constexpr int OVINSTANCE_MAX_NESTING = 1024;

void ovinstance_fail(Variant::CallError& r_error, Variant::Type p_expected, const char* p_message,
                     Variant& r_ret) {
    fail_argument(r_error, 0, p_expected);
    r_ret = RTR(p_message);
}

void ovinstance_to_dict(OVScriptFunctionsHost* p_host, ScriptInstance* p_instance, Variant& r_ret,
                        Variant::CallError& r_error) {
    Script* script = p_host->get_instance_class(p_instance);
    if (!script) {
        ovinstance_fail(r_error, Variant::DICTIONARY, "Not based on a script", r_ret);
        return;
    }
    Vector<StringName> names;
    Script* outer = script;
    for (int depth = 0; p_host->get_owner_class(outer); depth++) {
        if (depth >= OVINSTANCE_MAX_NESTING) {
            ovinstance_fail(r_error, Variant::DICTIONARY, "Not based on a resource file", r_ret);
            return;
        }
        names.push_back(p_host->get_class_name(outer));
        outer = p_host->get_owner_class(outer);
    }
    names.invert();
    if (!outer->get_path().is_resource_file()) {
        ovinstance_fail(r_error, Variant::DICTIONARY, "Not based on a resource file", r_ret);
        return;
    }
    Dictionary dict;
    dict["@subpath"] = NodePath(names, false);
    dict["@path"] = outer->get_path();
    List<Pair<StringName, int>> slots;
    p_host->get_member_slots(script, &slots);
    for (const List<Pair<StringName, int>>::Element* e = slots.front(); e; e = e->next()) {
        if (!dict.has(e->get().first)) dict[e->get().first] = p_host->get_member(p_instance, e->get().second);
    }
    r_ret = dict;
}

void ovinstance_inst2dict(const Variant& p_value, Variant& r_ret, Variant::CallError& r_error) {
    if (p_value.get_type() == Variant::NIL) {
        r_ret = Variant();
        return;
    }
    if (p_value.get_type() != Variant::OBJECT) {
        ovscript_builtins::fail_argument_position(r_error, 0);
        r_ret = Variant();
        return;
    }
    Object* object = p_value;
    if (!object) { // null or freed
        r_ret = Variant();
        return;
    }
    OVScriptFunctionsHost* host = OVScriptFunctions::get_host();
    ScriptInstance* instance = object->get_script_instance();
    if (!host || !instance || instance->get_language() != host->get_language()) {
        ovinstance_fail(r_error, Variant::DICTIONARY, "Not a script with an instance", r_ret);
        return;
    }
    ovinstance_to_dict(host, instance, r_ret, r_error);
}

void ovinstance_dict2inst(const Variant& p_value, Variant& r_ret, Variant::CallError& r_error) {
    if (p_value.get_type() != Variant::DICTIONARY) {
        fail_argument(r_error, 0, Variant::DICTIONARY);
        r_ret = Variant();
        return;
    }
    const Dictionary dict = p_value;
    if (!dict.has("@path")) {
        ovinstance_fail(r_error, Variant::OBJECT, "Invalid instance dictionary format (missing @path)", r_ret);
        return;
    }
    const RES resource = ResourceLoader::load(String(dict["@path"]));
    Script* script = Object::cast_to<Script>(resource.ptr());
    if (!script) {
        ovinstance_fail(r_error, Variant::OBJECT, "Invalid instance dictionary format (can't load script at @path)",
                        r_ret);
        return;
    }
    OVScriptFunctionsHost* host = OVScriptFunctions::get_host();
    if (!host || !host->is_language_class(script)) {
        ovinstance_fail(r_error, Variant::OBJECT, "Invalid instance dictionary format (invalid script at @path)",
                        r_ret);
        return;
    }
    const NodePath subpath = dict.has("@subpath") ? NodePath(dict["@subpath"]) : NodePath();
    for (int i = 0; i < subpath.get_name_count(); i++) {
        script = host->get_inner_class(script, subpath.get_name(i));
        if (!script) {
            ovinstance_fail(r_error, Variant::OBJECT, "Invalid instance dictionary (invalid subclasses)", r_ret);
            return;
        }
    }
    const Variant instance = host->instance_new(script, r_error);
    if (r_error.error != Variant::CallError::CALL_OK) {
        r_ret = Variant();
        return;
    }
    Object* object = instance;
    List<Pair<StringName, int>> slots;
    host->get_member_slots(script, &slots);
    for (const List<Pair<StringName, int>>::Element* e = slots.front(); e; e = e->next()) {
        if (object && dict.has(e->get().first)) host->set_member(object, e->get().second, dict[e->get().first]);
    }
    r_ret = instance;
}

} // namespace

void ovscript_builtins::call_instance(Function p_func, const Variant** p_args, int, Variant& r_ret,
                                      Variant::CallError& r_error) {
    if (p_func == OVScriptFunctions::INST2DICT)
        ovinstance_inst2dict(*p_args[0], r_ret, r_error);
    else
        ovinstance_dict2inst(*p_args[0], r_ret, r_error);
}
