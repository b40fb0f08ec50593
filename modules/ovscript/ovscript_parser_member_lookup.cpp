// Member lookup: whether a name is a constant, member variable, inner class,
// script property or engine property or constant on a value of a type, and
// its type.

#include "core/class_db.h"
#include "core/error_macros.h"
#include "core/method_bind.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_parser.h"

namespace {

bool member_lookup_is_heading(const PropertyInfo& p_property) {
    return (p_property.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY)) != 0;
}

} // namespace

// An engine integer constant, then (for an instance) a property of p_class.
bool OVScriptParser::_member_from_native(const StringName& p_class, const StringName& p_member, bool p_properties,
                                         DataType& r_member_type, bool* r_is_const) const {
    bool valid = false;
    ClassDB::get_integer_constant(p_class, p_member, &valid);
    if (valid) {
        if (r_is_const) *r_is_const = true;
        DataType t;
        t.has_type = true;
        t.is_constant = true;
        t.kind = DataType::BUILTIN;
        t.builtin_type = Variant::INT;
        r_member_type = t;
        return true;
    }
    // Most names asked for are no engine property: spare those the walk.
    if (!p_properties || !ClassDB::has_property(p_class, p_member)) return false;
    List<PropertyInfo> properties;
    ClassDB::get_property_list(p_class, &properties);
    for (const List<PropertyInfo>::Element* e = properties.front(); e; e = e->next()) {
        if (e->get().name != String(p_member) || member_lookup_is_heading(e->get())) continue;
        const StringName getter = ClassDB::get_property_getter(p_class, p_member);
        if (getter == StringName()) {
            r_member_type = _type_from_property(e->get());
            return true;
        }
        MethodBind* method = ClassDB::get_method(p_class, getter);
        r_member_type = method ? _type_from_property(method->get_return_info()) : DataType();
        return true;
    }
    return false;
}

bool OVScriptParser::_get_member_type(const DataType& p_base_type, const StringName& p_member,
                                      DataType& r_member_type, bool* r_is_const) const {
    DataType search = p_base_type;
    int guard = 0;
    while (search.kind == DataType::CLASS && guard++ < 65536) {
        ClassNode* c = search.class_type;
        if (!c) return false;
        const Map<StringName, ClassNode::Constant>::Element* k = c->constant_expressions.find(p_member);
        if (k) {
            if (r_is_const) *r_is_const = true;
            r_member_type = k->value().expression ? k->value().expression->get_datatype() : DataType();
            return true;
        }
        if (!search.is_meta_type) {
            for (int i = 0; i < c->variables.size(); i++) {
                if (c->variables[i].identifier != p_member) continue;
                r_member_type = c->variables[i].data_type;
                c->variables.writer[i].usages++;
                return true;
            }
        } else {
            for (int i = 0; i < c->subclasses.size(); i++) {
                if (c->subclasses[i]->name != p_member) continue;
                DataType t;
                t.has_type = true;
                t.is_constant = true;
                t.is_meta_type = true;
                t.kind = DataType::CLASS;
                t.class_type = c->subclasses[i];
                r_member_type = t;
                return true;
            }
        }
        search = c->base_type;
    }

    StringName native;
    Ref<Script> script;
    if (search.kind == DataType::OVSCRIPT) {
        Ref<OVScript> ovscript = search.script_type;
        if (ovscript.is_null() || !ovscript->is_valid()) return false;
        guard = 0;
        while (ovscript.is_valid() && guard++ < 65536) {
            Map<StringName, Variant> constants;
            ovscript->get_constants(&constants);
            if (const Map<StringName, Variant>::Element* k = constants.find(p_member)) {
                if (r_is_const) *r_is_const = true;
                r_member_type = _type_from_variant(k->value());
                return true;
            }
            const Map<StringName, OVScript::MemberInfo>::Element* m =
                ovscript->debug_get_member_indices().find(p_member);
            if (!search.is_meta_type && m) {
                r_member_type = _type_from_ovtype(m->get().data_type);
                return true;
            }
            native = ovscript->get_instance_base_type();
            Ref<Script> base = ovscript->get_base_script();
            ovscript = base;
            // A base of another language goes on through its own tables.
            if (ovscript.is_null()) script = base;
        }
    } else if (search.kind == DataType::SCRIPT) {
        script = search.script_type;
    } else if (search.kind == DataType::NATIVE) {
        native = search.native_type;
    }
    {
        guard = 0;
        while (script.is_valid() && guard++ < 65536) {
            Map<StringName, Variant> constants;
            script->get_constants(&constants);
            const Map<StringName, Variant>::Element* k = constants.find(p_member);
            if (k) {
                if (r_is_const) *r_is_const = true;
                r_member_type = _type_from_variant(k->value());
                return true;
            }
            List<PropertyInfo> properties;
            script->get_script_property_list(&properties);
            for (const List<PropertyInfo>::Element* e = properties.front(); e; e = e->next()) {
                if (e->get().name != String(p_member) || member_lookup_is_heading(e->get())) continue;
                r_member_type = _type_from_property(e->get());
                return true;
            }
            native = script->get_instance_base_type();
            script = script->get_base_script();
        }
    }

    if (native == StringName()) return false;
    if (!ClassDB::class_exists(native)) {
        native = "_" + String(native);
        if (!ClassDB::class_exists(native)) {
            if (check_types) ERR_FAIL_V_MSG(false, "Parser bug: Class \"" + String(native) + "\" not found.");
            return false;
        }
    }
    if (_member_from_native(native, p_member, !search.is_meta_type, r_member_type, r_is_const)) return true;
    if (p_base_type.is_meta_type &&
        (p_base_type.kind == DataType::SCRIPT || p_base_type.kind == DataType::OVSCRIPT) &&
        p_base_type.script_type.is_valid())
        return _member_from_native(p_base_type.script_type->get_class_name(), p_member, true, r_member_type,
                                   r_is_const);
    return false;
}
