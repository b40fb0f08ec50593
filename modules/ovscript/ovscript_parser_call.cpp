// The type of a call: a built-in type's constructor (checked against the
// engine's constructors), a built-in function (its declared result) or a
// method of a value, a class, a script or an engine class.

#include "core/error_macros.h"
#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::DataType OVScriptParser::_call_bug(const String& p_message, int p_line) {
    _set_error(p_message, p_line);
    ERR_FAIL_V(DataType());
}

OVScriptParser::DataType OVScriptParser::_reduce_function_call_type(const OperatorNode* p_call) {
    if (p_call->arguments.empty()) return _call_bug("Parser bug: function call without enough arguments.", p_call->line);

    switch (p_call->arguments[0]->type) {
        case Node::TYPE_TYPE:
            return _reduce_constructor_type(p_call);
        case Node::TYPE_BUILT_IN_FUNCTION: {
            const BuiltInFunctionNode* fn = static_cast<const BuiltInFunctionNode*>(p_call->arguments[0]);
            const DataType result = _type_from_property(OVScriptFunctions::get_info(fn->function).return_value, false);
            for (int i = 1; i < p_call->arguments.size(); i++) _reduce_node_type(p_call->arguments[i]);
            return result;
        }
        default:
            return _reduce_method_call_type(p_call);
    }
}

OVScriptParser::DataType OVScriptParser::_reduce_constructor_type(const OperatorNode* p_call) {
    const Variant::Type type = static_cast<const TypeNode*>(p_call->arguments[0])->vtype;
    const int n = p_call->arguments.size() - 1;
    Vector<DataType> args;
    for (int i = 0; i < n; i++) args.push_back(_reduce_node_type(p_call->arguments[i + 1]));
    if (error_set) return DataType();

    DataType result;
    result.has_type = true;
    result.kind = DataType::BUILTIN;
    result.builtin_type = type;
    if (n == 1 && (!args[0].has_type || (args[0].kind == DataType::BUILTIN && args[0].builtin_type == type)))
        return result;

    List<MethodInfo> constructors;
    Variant::get_constructor_list(type, &constructors);
    for (const List<MethodInfo>::Element* e = constructors.front(); e; e = e->next()) {
        const MethodInfo& c = e->get();
        const int total = c.arguments.size();
        const int required = total - c.default_arguments.size();
        if (required > n || n > total) continue;
        bool match = true;
        int i = 0;
        for (const List<PropertyInfo>::Element* a = c.arguments.front(); a && i < n; a = a->next(), i++) {
            DataType expected;
            if (a->get().type != Variant::NIL) {
                expected.has_type = true;
                expected.kind = a->get().type == Variant::OBJECT ? DataType::NATIVE : DataType::BUILTIN;
                expected.builtin_type = a->get().type;
                expected.native_type = a->get().class_name;
            }
            if (!_is_type_compatible(expected, args[i], true)) {
                match = false;
                break;
            }
        }
        if (match) return _type_from_property(c.return_value, false);
    }

    if (check_types) {
        const String name = Variant::get_type_name(type);
        String signature;
        for (int i = 0; i < n; i++) signature += String(i ? ", " : "") + args[i].to_string();
        _set_error("No constructor of '" + name + "' matches the signature '" + name + "(" + signature + ")'.",
                   p_call->line, p_call->column);
    }
    return DataType();
}

OVScriptParser::DataType OVScriptParser::_reduce_method_call_type(const OperatorNode* p_call) {
    const bool parent = p_call->op == OperatorNode::OP_PARENT_CALL;
    const int name_index = parent ? 0 : 1;
    if (p_call->arguments.size() <= name_index)
        return _call_bug("Parser bug: self method call without enough arguments.", p_call->line);
    if (p_call->arguments[name_index]->type != Node::TYPE_IDENTIFIER)
        return _call_bug("Parser bug: invalid function call argument.", p_call->line);
    const StringName name = static_cast<const IdentifierNode*>(p_call->arguments[name_index])->name;

    for (int i = name_index + 1; i < p_call->arguments.size(); i++) _reduce_node_type(p_call->arguments[i]);
    DataType base = parent ? current_class->base_type : _reduce_node_type(p_call->arguments[0]);
    if (!base.has_type) return DataType();

    if (base.kind == DataType::BUILTIN) {
        if (base.builtin_type == Variant::NIL) return DataType();
        if (check_types) {
            Variant::CallError err;
            const Variant value = Variant::construct(base.builtin_type, nullptr, 0, err, true);
            if (!value.has_method(name)) {
                _set_error("The method \"" + String(name) + "\" isn't declared on base \"" + base.to_string() + "\".",
                           p_call->line);
                return DataType();
            }
        }
        bool returns = false;
        DataType result;
        result.has_type = true;
        result.kind = DataType::BUILTIN;
        result.builtin_type = Variant::get_method_return_type(base.builtin_type, name, &returns);
        if (returns && result.builtin_type == Variant::NIL) result.has_type = false;
        return result;
    }

    if (!parent && name == "new" && base.is_meta_type) {
        DataType result = base;
        result.is_meta_type = false;
        return result;
    }
    if (!parent && p_call->arguments[0]->type == Node::TYPE_SELF && name == "get_script") {
        DataType result;
        result.kind = DataType::CLASS;
        result.class_type = static_cast<ClassNode*>(head);
        result.is_meta_type = true;
        return result;
    }
    DataType return_type;
    List<DataType> arg_types;
    int default_args = 0;
    bool is_static = false;
    bool vararg = false;
    if (_get_function_signature(base, name, return_type, arg_types, default_args, is_static, vararg))
        return return_type;
    return DataType();
}
