// The placeholder script instance: property values without running code.

#include "core/script_language.h"

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage* p_language, Ref<Script> p_script,
                                                     Object* p_owner)
    : owner(p_owner), language(p_language), script(p_script) {}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
    // The language forgets this placeholder before the script may go.
    if (script.is_valid()) script->_placeholder_erased(this);
}

bool PlaceHolderScriptInstance::set(const StringName& p_name, const Variant& p_value) {
    if (_fallback()) return false;
    Variant def;
    const bool has_default = _script_default(p_name, def);
    if (values.has(p_name)) {
        // A value equal to the script's default is not kept.
        if (has_default && def == p_value) {
            values.erase(p_name);
        } else {
            values[p_name] = p_value;
        }
        return true;
    }
    if (!has_default) return false;
    if (def != p_value) values[p_name] = p_value;
    return true;
}

bool PlaceHolderScriptInstance::get(const StringName& p_name, Variant& r_ret) const {
    if (const Map<StringName, Variant>::Element* E = values.find(p_name)) {
        r_ret = E->value();
        return true;
    }
    if (const Map<StringName, Variant>::Element* E = constants.find(p_name)) {
        r_ret = E->value();
        return true;
    }
    if (!_fallback()) {
        Variant def;
        if (_script_default(p_name, def)) {
            r_ret = def;
            return true;
        }
    }
    return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo>* p_properties) const {
    const bool fallback = _fallback();
    for (const List<PropertyInfo>::Element* E = properties.front(); E; E = E->next()) {
        PropertyInfo pinfo = E->get();
        if (!fallback && !values.has(pinfo.name)) pinfo.usage |= PROPERTY_USAGE_AT_SCRIPT_DEFAULT;
        p_properties->push_back(pinfo);
    }
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName& p_name, bool* r_is_valid) const {
    const Map<StringName, Variant>::Element* E = values.find(p_name);
    if (!E) E = constants.find(p_name);
    if (r_is_valid) *r_is_valid = E != nullptr;
    return E ? E->value().get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo>* p_list) const {
    if (_fallback()) return;
    if (script.is_valid()) script->get_script_method_list(p_list);
}

bool PlaceHolderScriptInstance::has_method(const StringName& p_method) const {
    if (_fallback()) return false;
    return script.is_valid() && script->has_method(p_method);
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo>& p_properties,
                                       const Map<StringName, Variant>& p_values) {
    Set<StringName> new_values;
    for (const List<PropertyInfo>::Element* E = p_properties.front(); E; E = E->next()) {
        const StringName n = E->get().name;
        new_values.insert(n);
        const Map<StringName, Variant>::Element* V = values.find(n);
        if (V && V->value().get_type() == E->get().type) continue;
        if (const Map<StringName, Variant>::Element* D = p_values.find(n)) values[n] = D->value();
    }
    properties = p_properties;

    List<StringName> to_remove;
    for (const Map<StringName, Variant>::Element* E = values.front(); E; E = E->next()) {
        if (!new_values.has(E->key())) to_remove.push_back(E->key());
        Variant def;
        if (_script_default(E->key(), def) && def == E->value()) to_remove.push_back(E->key());
    }
    for (const List<StringName>::Element* E = to_remove.front(); E; E = E->next()) values.erase(E->get());

    constants.clear();
    if (script.is_valid()) script->get_constants(&constants);
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName& p_name, const Variant& p_value,
                                                      bool* r_valid) {
    if (_fallback()) {
        values[p_name] = p_value;
        bool found = false;
        for (const List<PropertyInfo>::Element* E = properties.front(); E && !found; E = E->next()) {
            found = E->get().name == String(p_name);
        }
        if (!found) {
            properties.push_back(PropertyInfo(p_value.get_type(), p_name, PROPERTY_HINT_NONE, "",
                                              PROPERTY_USAGE_NOEDITOR | PROPERTY_USAGE_SCRIPT_VARIABLE));
        }
    }
    // Reported as not handled even when stored: the owner goes on looking.
    if (r_valid) *r_valid = false;
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName& p_name, bool* r_valid) {
    if (_fallback()) {
        const Map<StringName, Variant>::Element* E = values.find(p_name);
        if (!E) E = constants.find(p_name);
        if (E) {
            if (r_valid) *r_valid = true;
            return E->value();
        }
    }
    if (r_valid) *r_valid = false;
    return Variant();
}
