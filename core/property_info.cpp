#include "core/property_info.h"

PropertyInfo::PropertyInfo(Variant::Type p_type, const String& p_name, PropertyHint p_hint,
                           const String& p_hint_string, uint32_t p_usage, const StringName& p_class_name)
    : type(p_type), name(p_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {
    class_name = (hint == PROPERTY_HINT_RESOURCE_TYPE) ? StringName(hint_string) : p_class_name;
}

PropertyInfo::operator Dictionary() const {
    Dictionary d;
    d["name"] = name;
    d["class_name"] = String(class_name);
    d["type"] = int(type);
    d["hint"] = int(hint);
    d["hint_string"] = hint_string;
    d["usage"] = usage;
    return d;
}

PropertyInfo PropertyInfo::from_dict(const Dictionary& p_dict) {
    PropertyInfo pi;
    if (p_dict.has("type")) pi.type = variant_type_from_int(int64_t(p_dict["type"]));
    if (p_dict.has("name")) pi.name = p_dict["name"];
    if (p_dict.has("class_name")) pi.class_name = p_dict["class_name"];
    if (p_dict.has("hint")) pi.hint = PropertyHint(int(p_dict["hint"]));
    if (p_dict.has("hint_string")) pi.hint_string = p_dict["hint_string"];
    if (p_dict.has("usage")) pi.usage = p_dict["usage"];
    return pi;
}

Array convert_property_list(const List<PropertyInfo>* p_list) {
    Array va;
    for (const List<PropertyInfo>::Element* E = p_list->front(); E; E = E->next())
        va.push_back(Dictionary(E->get()));
    return va;
}

MethodInfo::MethodInfo(Variant::Type p_return_type) {
    return_value.type = p_return_type;
}

MethodInfo::MethodInfo(const String& p_name) : name(p_name) {}

MethodInfo::MethodInfo(Variant::Type p_return_type, const String& p_name) : name(p_name) {
    return_value.type = p_return_type;
}

MethodInfo::MethodInfo(const PropertyInfo& p_return, const String& p_name)
    : name(p_name), return_value(p_return) {}

MethodInfo::operator Dictionary() const {
    Dictionary d;
    d["name"] = name;
    d["args"] = convert_property_list(&arguments);
    Array da;
    for (int i = 0; i < default_arguments.size(); i++) da.push_back(default_arguments[i]);
    d["default_args"] = da;
    d["flags"] = flags;
    d["id"] = id;
    d["return"] = Dictionary(return_value);
    return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary& p_dict) {
    MethodInfo mi;
    if (p_dict.has("name")) mi.name = p_dict["name"];
    if (p_dict.has("args")) {
        Array args = p_dict["args"];
        for (int i = 0; i < args.size(); i++)
            mi.arguments.push_back(PropertyInfo::from_dict(Dictionary(args[i])));
    }
    if (p_dict.has("default_args")) {
        Array defs = p_dict["default_args"];
        for (int i = 0; i < defs.size(); i++) mi.default_arguments.push_back(defs[i]);
    }
    if (p_dict.has("return")) mi.return_value = PropertyInfo::from_dict(Dictionary(p_dict["return"]));
    if (p_dict.has("flags")) mi.flags = p_dict["flags"];
    return mi;
}
