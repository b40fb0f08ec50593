// Signature lookup: whether a function of a name can be called on a value of
// a type, and its signature, searched through the classes of the file, the
// scripts the chain reaches and the engine class it rests on.

#include "core/class_db.h"
#include "core/error_macros.h"
#include "core/method_bind.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::DataType OVScriptParser::_type_from_property(const PropertyInfo& p_property,
                                                             bool p_nil_is_variant) const {
    DataType result;
    if (p_property.type != Variant::NIL) {
        result.has_type = true;
        result.builtin_type = p_property.type;
        if (p_property.type == Variant::OBJECT) {
            result.kind = DataType::NATIVE;
            result.native_type = p_property.class_name == StringName() ? StringName("Object") : p_property.class_name;
        } else {
            result.kind = DataType::BUILTIN;
        }
        return result;
    }
    if (p_nil_is_variant || (p_property.usage & PROPERTY_USAGE_ANY_TYPE)) return result;
    result.has_type = true;
    result.kind = DataType::BUILTIN;
    result.builtin_type = Variant::NIL;
    return result;
}

bool OVScriptParser::_signature_from_method_info(const MethodInfo& p_info, DataType& r_return_type,
                                                 List<DataType>& r_arg_types, int& r_default_arg_count) const {
    r_return_type = _type_from_property(p_info.return_value, false);
    r_default_arg_count = p_info.default_arguments.size();
    for (const List<PropertyInfo>::Element* e = p_info.arguments.front(); e; e = e->next())
        r_arg_types.push_back(_type_from_property(e->get()));
    return true;
}

bool OVScriptParser::_signature_from_native(const StringName& p_class, const StringName& p_function,
                                            DataType& r_return_type, List<DataType>& r_arg_types,
                                            int& r_default_arg_count, bool& r_vararg) const {
    MethodBind* method = ClassDB::get_method(p_class, p_function);
    if (method) {
        r_default_arg_count = method->get_default_argument_count();
        r_return_type = method->get_name() == "get_script" ? DataType()
                                                           : _type_from_property(method->get_return_info(), false);
        r_vararg = method->is_vararg();
        for (int i = 0; i < method->get_argument_count(); i++)
            r_arg_types.push_back(_type_from_property(method->get_argument_info(i)));
        return true;
    }
    List<MethodInfo> virtuals;
    ClassDB::get_virtual_methods(p_class, &virtuals);
    for (const List<MethodInfo>::Element* e = virtuals.front(); e; e = e->next()) {
        if (e->get().name != String(p_function)) continue;
        _signature_from_method_info(e->get(), r_return_type, r_arg_types, r_default_arg_count);
        r_vararg = (e->get().flags & METHOD_FLAG_VARARG) != 0;
        return true;
    }
    return false;
}

bool OVScriptParser::_get_function_signature(DataType& r_base_type, const StringName& p_function,
                                             DataType& r_return_type, List<DataType>& r_arg_types,
                                             int& r_default_arg_count, bool& r_static, bool& r_vararg) const {
    r_static = false;
    r_default_arg_count = 0;
    const DataType entry = r_base_type;

    int guard = 0;
    while (r_base_type.kind == DataType::CLASS && r_base_type.class_type && guard++ < 65536) {
        const ClassNode* c = r_base_type.class_type;
        const FunctionNode* found = nullptr;
        for (int i = 0; i < c->static_functions.size() && !found; i++) {
            if (c->static_functions[i]->name == p_function) {
                found = c->static_functions[i];
                r_static = true;
            }
        }
        for (int i = 0; i < c->functions.size() && !found && !r_base_type.is_meta_type; i++)
            if (c->functions[i]->name == p_function) found = c->functions[i];
        r_base_type = c->base_type;
        if (!found) continue;
        r_return_type = found->get_datatype();
        for (int i = 0; i < found->argument_types.size(); i++) r_arg_types.push_back(found->argument_types[i]);
        r_default_arg_count = found->default_values.size();
        return true;
    }

    StringName native;
    if (r_base_type.kind == DataType::OVSCRIPT) {
        // Compiled functions of this language carry their declared types.
        Ref<OVScript> script = r_base_type.script_type;
        if (script.is_null() || !script->is_valid()) return false;
        guard = 0;
        while (script.is_valid() && guard++ < 65536) {
            native = script->get_instance_base_type();
            const Map<StringName, OVScriptFunction*>::Element* f = script->debug_get_member_functions().find(p_function);
            if (f && f->get()) {
                const OVScriptFunction* func = f->get();
                r_static = func->is_static();
                r_default_arg_count = func->get_default_argument_count();
                r_return_type = _type_from_ovtype(func->get_return_type());
                for (int i = 0; i < func->get_argument_count(); i++)
                    r_arg_types.push_back(_type_from_ovtype(func->get_argument_type(i)));
                return true;
            }
            script = script->get_base_script();
        }
    } else if (r_base_type.kind == DataType::SCRIPT) {
        Ref<Script> script = r_base_type.script_type;
        if (script.is_null()) return false;
        guard = 0;
        while (script.is_valid() && guard++ < 65536) {
            native = script->get_instance_base_type();
            // Present when the description is of that method: its name says
            // so (comparing descriptions' identities would never match).
            const MethodInfo info = script->get_method_info(p_function);
            if (info.name == String(p_function)) {
                return _signature_from_method_info(info, r_return_type, r_arg_types, r_default_arg_count);
            }
            script = script->get_base_script();
        }
    } else if (r_base_type.kind == DataType::NATIVE) {
        native = r_base_type.native_type;
    }

    if (native == StringName()) return false;
    if (!ClassDB::class_exists(native)) {
        native = "_" + String(native);
        if (!ClassDB::class_exists(native)) {
            if (check_types) ERR_FAIL_V_MSG(false, "Parser bug: Class '" + String(native) + "' not found.");
            return false;
        }
    }
    if (_signature_from_native(native, p_function, r_return_type, r_arg_types, r_default_arg_count, r_vararg))
        return true;

    if (entry.is_meta_type && (entry.kind == DataType::SCRIPT || entry.kind == DataType::OVSCRIPT) &&
        p_function != "new" && entry.script_type.is_valid()) {
        const StringName own = entry.script_type->get_class_name();
        if (_signature_from_native(own, p_function, r_return_type, r_arg_types, r_default_arg_count, r_vararg)) {
            r_static = true;
            return true;
        }
    }
    return false;
}
