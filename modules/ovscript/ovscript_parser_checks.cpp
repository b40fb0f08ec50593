// The class-level half of the checking pass: constants, function
// signatures, member variables with their accessors and export hints, and
// signals, of every class of the file before any function body.

#include "core/class_db.h"
#include "core/error_macros.h"
#include "modules/ovscript/ovscript_functions.h"
#include "modules/ovscript/ovscript_parser.h"

namespace {

bool checks_is_null(const OVScriptParser::DataType& p_type) {
    return p_type.has_type && p_type.kind == OVScriptParser::DataType::BUILTIN && p_type.builtin_type == Variant::NIL;
}

String checks_see(const OVScriptParser::FunctionNode* p_function) {
    return "See \"" + String(p_function->name) + "()\" definition at line " + itos(p_function->line) + ".";
}

} // namespace

// A call of "convert" that turns p_value into p_type's built-in type.
OVScriptParser::Node* OVScriptParser::_make_conversion(Node* p_value, const DataType& p_type, int p_line) {
    BuiltInFunctionNode* convert = alloc_node<BuiltInFunctionNode>();
    convert->function = OVScriptFunctions::TYPE_CONVERT;
    convert->line = p_line;
    ConstantNode* type = alloc_node<ConstantNode>();
    type->value = int64_t(p_type.builtin_type);
    type->line = p_line;
    OperatorNode* call = alloc_node<OperatorNode>();
    call->op = OperatorNode::OP_CALL;
    call->arguments.push_back(convert);
    call->arguments.push_back(p_value);
    call->arguments.push_back(type);
    call->line = p_line;
    return call;
}

bool OVScriptParser::_member_exists_in_parent(const ClassNode* p_class, const StringName& p_name) const {
    // Every object has a "script" property.
    if (p_name == "script") return true;
    DataType member;
    return _get_member_type(p_class->base_type, p_name, member);
}

void OVScriptParser::_check_class_level_types(ClassNode* p_class) {
    _check_class_constants(p_class);
    if (error_set) return;

    for (int i = 0; i < p_class->static_functions.size() && !error_set; i++)
        _check_function_types(p_class->static_functions[i]);
    for (int i = 0; i < p_class->functions.size() && !error_set; i++) _check_function_types(p_class->functions[i]);
    if (error_set) return;

    for (int i = 0; i < p_class->variables.size() && !error_set; i++)
        _check_class_member(p_class, p_class->variables.writer[i]);
    if (error_set) return;

    _check_class_signals(p_class);
    if (error_set) return;

    for (int i = 0; i < p_class->subclasses.size(); i++) {
        current_class = p_class->subclasses[i];
        _check_class_level_types(current_class);
        if (error_set) return;
        current_class = p_class;
    }
}

void OVScriptParser::_check_class_constants(ClassNode* p_class) {
    for (Map<StringName, ClassNode::Constant>::Element* e = p_class->constant_expressions.front(); e; e = e->next()) {
        ClassNode::Constant& constant = e->get();
        if (!constant.expression) {
            _set_error("Parser bug: constant without a value.", p_class->line);
            return;
        }
        const int line = constant.expression->line;
        const DataType declared = _resolve_type(constant.type, line);
        DataType value = _resolve_type(_reduce_node_type(constant.expression), line);
        if (error_set) return;
        if (check_types && !_is_type_compatible(declared, value)) {
            _set_error("The constant value type (" + value.to_string() + ") isn't compatible with declared type (" +
                           declared.to_string() + ").",
                       line);
            return;
        }
        value.is_constant = true;
        constant.type = value;
        constant.expression->set_datatype(value);
        if (_member_exists_in_parent(p_class, e->key())) {
            _set_error("The member \"" + String(e->key()) + "\" already exists in a parent class.", line);
            return;
        }
    }
}

void OVScriptParser::_check_class_member(ClassNode* p_class, ClassNode::Member& r_member) {
    const int line = r_member.line;
    if (_member_exists_in_parent(p_class, r_member.identifier)) {
        _set_error("The member \"" + String(r_member.identifier) + "\" already exists in a parent class.", line);
        return;
    }
    r_member.data_type = _resolve_type(r_member.data_type, line);
    if (error_set) return;
    OperatorNode* init = r_member.initial_assignment;
    if (init && init->arguments.size() < 2) {
        _set_error("Parser bug: member initial assignment without enough arguments.", line);
        return;
    }
    if (init) init->arguments[0]->set_datatype(r_member.data_type);

    const DataType declared = r_member.data_type;
    if (r_member.expression) {
        const DataType value = _reduce_node_type(r_member.expression);
        if (error_set) return;
        if (check_types && !_is_type_compatible(declared, value) && !_is_type_compatible(value, declared)) {
            if (declared.kind == DataType::BUILTIN && _is_type_compatible(declared, value, true)) {
                r_member.expression = _make_conversion(r_member.expression, declared, line);
                if (init) init->arguments.writer[1] = r_member.expression;
            } else {
                _set_error("The assigned expression's type (" + value.to_string() +
                               ") doesn't match the variable's type (" + declared.to_string() + ").",
                           line);
                return;
            }
        }
        if (declared.infer_type) {
            if (!value.has_type) {
                _set_error("The assigned value doesn't have a set type; the variable type can't be inferred.", line);
                return;
            }
            if (checks_is_null(value)) {
                _set_error("The variable type cannot be inferred because its value is \"null\".", line);
                return;
            }
            r_member.data_type = value;
            r_member.data_type.has_type = true;
            r_member.data_type.is_constant = false;
        }
    }

    if (declared.has_type && r_member._export.type != Variant::NIL) {
        const DataType hint = _type_from_property(r_member._export, true);
        if (!_is_type_compatible(declared, hint, true)) {
            _set_error("The export hint's type (" + hint.to_string() + ") doesn't match the variable's type (" +
                           declared.to_string() + ").",
                       line);
            return;
        }
    }
    if (r_member.setter != StringName() || r_member.getter != StringName()) _check_member_accessors(p_class, r_member);
}

void OVScriptParser::_check_member_accessors(ClassNode* p_class, const ClassNode::Member& p_member) {
    const int line = p_member.line;
    const DataType& declared = p_member.data_type;
    bool found_setter = false;
    bool found_getter = false;
    for (int i = 0; i < p_class->functions.size(); i++) {
        const FunctionNode* f = p_class->functions[i];
        const int a = f->arguments.size();
        const int d = f->default_values.size();
        if (f->name == p_member.setter) {
            if (!(a - d == 1 || (a == d && a > 0))) {
                _set_error("The setter function needs to receive exactly 1 argument. " + checks_see(f), line);
                return;
            }
            const DataType argument = f->argument_types.empty() ? DataType() : f->argument_types[0];
            if (!_is_type_compatible(declared, argument)) {
                _set_error("The setter argument's type (" + argument.to_string() +
                               ") doesn't match the variable's type (" + declared.to_string() + "). " + checks_see(f),
                           line);
                return;
            }
            found_setter = true;
            continue;
        }
        if (f->name == p_member.getter) {
            if (a != d) {
                _set_error("The getter function can't receive arguments. " + checks_see(f), line);
                return;
            }
            const DataType result = f->get_datatype();
            if (!_is_type_compatible(declared, result)) {
                _set_error("The getter return type (" + result.to_string() + ") doesn't match the variable's type (" +
                               declared.to_string() + "). " + checks_see(f),
                           line);
                return;
            }
            found_getter = true;
        }
        if (found_setter && found_getter) break;
    }
    if ((found_getter || p_member.getter == StringName()) && (found_setter || p_member.setter == StringName())) return;

    for (int i = 0; i < p_class->static_functions.size(); i++) {
        const FunctionNode* f = p_class->static_functions[i];
        if (f->name == p_member.setter) {
            _set_error("The setter can't be a static function. " + checks_see(f), line);
            return;
        }
        if (f->name == p_member.getter) {
            _set_error("The getter can't be a static function. " + checks_see(f), line);
            return;
        }
    }
    if (!found_setter && p_member.setter != StringName())
        _set_error("The setter function isn't defined.", line);
    else if (!found_getter && p_member.getter != StringName())
        _set_error("The getter function isn't defined.", line);
}

void OVScriptParser::_check_class_signals(ClassNode* p_class) {
    auto report = [&](const ClassNode::Signal& p_signal) {
        _set_error("The signal \"" + String(p_signal.name) + "\" already exists in a parent class.", p_signal.line);
    };
    DataType base = p_class->base_type;
    int guard = 0;
    while (base.kind == DataType::CLASS && base.class_type && guard++ < 65536) {
        const ClassNode* parent = base.class_type;
        for (int i = 0; i < p_class->_signals.size(); i++) {
            for (int j = 0; j < parent->_signals.size(); j++) {
                if (p_class->_signals[i].name != parent->_signals[j].name) continue;
                report(p_class->_signals[i]);
                return;
            }
        }
        base = parent->base_type;
    }
    StringName native;
    if ((base.kind == DataType::SCRIPT || base.kind == DataType::OVSCRIPT) && base.script_type.is_valid() &&
        base.script_type->is_valid()) {
        native = base.script_type->get_instance_base_type();
        for (int i = 0; i < p_class->_signals.size(); i++) {
            if (!base.script_type->has_script_signal(p_class->_signals[i].name)) continue;
            report(p_class->_signals[i]);
            return;
        }
    } else if (base.kind == DataType::NATIVE) {
        native = base.native_type;
    }
    if (native == StringName()) return;
    for (int i = 0; i < p_class->_signals.size(); i++) {
        if (!ClassDB::has_signal(native, p_class->_signals[i].name)) continue;
        report(p_class->_signals[i]);
        return;
    }
}

void OVScriptParser::_check_function_types(FunctionNode* p_function) {
    const int line = p_function->line;
    p_function->return_type = _resolve_type(p_function->return_type, line);
    if (error_set) return;
    const int a = p_function->arguments.size();
    const int d = p_function->default_values.size();
    if (p_function->argument_types.size() != a || d > a) {
        _set_error("Parser bug: function arguments without their types.", line);
        return;
    }
    for (int i = 0; i < a; i++) {
        DataType& type = p_function->argument_types.writer[i];
        if (i < a - d) {
            type = _resolve_type(type, line);
            if (error_set) return;
            continue;
        }
        Node* default_value = p_function->default_values[i - (a - d)];
        if (!default_value || default_value->type != Node::TYPE_OPERATOR) {
            _set_error("Parser bug: invalid argument default value.", line, p_function->column);
            return;
        }
        const OperatorNode* assign = static_cast<const OperatorNode*>(default_value);
        if (assign->op != OperatorNode::OP_ASSIGN || assign->arguments.size() != 2) {
            _set_error("Parser bug: invalid argument default value operation.", line);
            return;
        }
        const DataType value = _reduce_node_type(assign->arguments[1]);
        if (error_set) return;
        if (!type.infer_type) {
            type = _resolve_type(type, line);
            if (error_set) return;
            if (!_is_type_compatible(type, value, true)) {
                _set_error("Value type (" + value.to_string() + ") doesn't match the type of argument '" +
                               String(p_function->arguments[i]) + "' (" + type.to_string() + ").",
                           line);
                return;
            }
        } else {
            type = value;
            type.is_constant = false;
        }
    }

    const DataType& ret = p_function->return_type;
    if (p_function->name == "_init") {
        if (ret.has_type && !checks_is_null(ret)) {
            _set_error("The constructor can't return a value.", line);
            return;
        }
    } else if (ret.has_type && !checks_is_null(ret) && p_function->body && !p_function->body->has_return) {
        _set_error("A non-void function must return a value in all possible paths.", line);
        return;
    }
    if (p_function->has_yield) {
        p_function->return_type.has_type = false;
        p_function->return_type.may_yield = true;
    }
}
