// Expression types: the static type of every expression node, found once
// and kept on the node, with the checks a static type can settle on the way
// (operand types, indexes of built-in values, "is" tests, casts, yield).

#include "core/class_db.h"
#include "core/error_macros.h"
#include "modules/ovscript/ovscript_parser.h"

using Op = OVScriptParser::OperatorNode;

namespace {

OVScriptParser::DataType infer_builtin(Variant::Type p_type) {
    OVScriptParser::DataType t;
    t.has_type = true;
    t.kind = OVScriptParser::DataType::BUILTIN;
    t.builtin_type = p_type;
    return t;
}

bool infer_is_pool_array(Variant::Type p_type) { return p_type >= Variant::POOL_BYTE_ARRAY && p_type <= Variant::POOL_COLOR_ARRAY; }

bool infer_is_number(Variant::Type p_type) { return p_type == Variant::INT || p_type == Variant::REAL; }

// Whether a value of p_base accepts an index of the built-in type p_index.
bool infer_index_accepted(Variant::Type p_base, Variant::Type p_index) {
    switch (p_base) {
        case Variant::NIL:
        case Variant::BOOL:
        case Variant::INT:
        case Variant::REAL:
        case Variant::NODE_PATH:
        case Variant::RID:
        case Variant::DICTIONARY:
            return true;
        case Variant::STRING:
        case Variant::ARRAY:
            return infer_is_number(p_index);
        case Variant::VECTOR2:
        case Variant::VECTOR3:
        case Variant::TRANSFORM2D:
        case Variant::BASIS:
        case Variant::TRANSFORM:
            return infer_is_number(p_index) || p_index == Variant::STRING;
        case Variant::RECT2:
        case Variant::PLANE:
        case Variant::QUAT:
        case Variant::AABB:
        case Variant::OBJECT:
            return p_index == Variant::STRING;
        case Variant::COLOR:
            return p_index == Variant::INT || p_index == Variant::STRING;
        default:
            return infer_is_pool_array(p_base) && infer_is_number(p_index);
    }
}

// The element type of indexing a value of p_base; r_fails for the types
// that cannot be indexed at all.
OVScriptParser::DataType infer_index_element(Variant::Type p_base, bool& r_fails) {
    r_fails = false;
    switch (p_base) {
        case Variant::NIL:
        case Variant::BOOL:
        case Variant::INT:
        case Variant::REAL:
        case Variant::NODE_PATH:
        case Variant::RID:
            r_fails = true;
            return OVScriptParser::DataType();
        case Variant::STRING:
        case Variant::POOL_STRING_ARRAY:
            return infer_builtin(Variant::STRING);
        case Variant::VECTOR2:
        case Variant::VECTOR3:
        case Variant::QUAT:
        case Variant::POOL_REAL_ARRAY:
            return infer_builtin(Variant::REAL);
        case Variant::RECT2:
        case Variant::TRANSFORM2D:
        case Variant::POOL_VECTOR2_ARRAY:
            return infer_builtin(Variant::VECTOR2);
        case Variant::AABB:
        case Variant::BASIS:
        case Variant::POOL_VECTOR3_ARRAY:
            return infer_builtin(Variant::VECTOR3);
        case Variant::POOL_BYTE_ARRAY:
        case Variant::POOL_INT_ARRAY:
            return infer_builtin(Variant::INT);
        case Variant::POOL_COLOR_ARRAY:
            return infer_builtin(Variant::COLOR);
        default:
            return OVScriptParser::DataType();
    }
}

// The same type in the ternary's sense: equal kinds naming the same thing.
bool infer_same_type(const OVScriptParser::DataType& p_a, const OVScriptParser::DataType& p_b) {
    if (p_a.kind != p_b.kind) return false;
    switch (p_a.kind) {
        case OVScriptParser::DataType::BUILTIN:
            return p_a.builtin_type == p_b.builtin_type;
        case OVScriptParser::DataType::NATIVE:
            return p_a.native_type == p_b.native_type;
        case OVScriptParser::DataType::SCRIPT:
        case OVScriptParser::DataType::OVSCRIPT:
            return p_a.script_type == p_b.script_type;
        case OVScriptParser::DataType::CLASS:
            return p_a.class_type == p_b.class_type;
        default:
            return false;
    }
}

Variant infer_default_value(Variant::Type p_type) {
    Variant::CallError err;
    return Variant::construct(p_type, nullptr, 0, err);
}

} // namespace

OVScriptParser::DataType OVScriptParser::_reduce_node_type(Node* p_node) {
    if (!p_node) return DataType();
    // Array and dictionary literals are born typed; their elements still
    // need their own types (casts and names inside them are resolved here).
    if (p_node->type == Node::TYPE_ARRAY) {
        const Vector<Node*>& elements = static_cast<ArrayNode*>(p_node)->elements;
        for (int i = 0; i < elements.size(); i++) _reduce_node_type(elements[i]);
    } else if (p_node->type == Node::TYPE_DICTIONARY) {
        const Vector<DictionaryNode::Pair>& pairs = static_cast<DictionaryNode*>(p_node)->elements;
        for (int i = 0; i < pairs.size(); i++) {
            _reduce_node_type(pairs[i].key);
            _reduce_node_type(pairs[i].value);
        }
    }
    const DataType stored = p_node->get_datatype();
    if (stored.has_type) return stored;

    DataType result;
    bool failed = false;
    switch (p_node->type) {
        case Node::TYPE_IDENTIFIER:
            result = _reduce_identifier_node_type(static_cast<IdentifierNode*>(p_node));
            break;
        case Node::TYPE_TYPE:
            result = infer_builtin(static_cast<TypeNode*>(p_node)->vtype);
            result.is_meta_type = true;
            break;
        case Node::TYPE_CONSTANT:
            result = _type_from_variant(static_cast<ConstantNode*>(p_node)->value);
            break;
        case Node::TYPE_ARRAY:
            result = infer_builtin(Variant::ARRAY);
            break;
        case Node::TYPE_DICTIONARY:
            result = infer_builtin(Variant::DICTIONARY);
            break;
        case Node::TYPE_SELF:
            result.has_type = true;
            result.is_constant = true;
            result.kind = DataType::CLASS;
            result.class_type = current_class;
            break;
        case Node::TYPE_OPERATOR:
            result = _reduce_operator_type(static_cast<OperatorNode*>(p_node), failed);
            break;
        case Node::TYPE_CAST:
            result = _reduce_cast_type(static_cast<CastNode*>(p_node), failed);
            break;
        default:
            break;
    }
    if (failed) return DataType();
    result = _resolve_type(result, p_node->line);
    p_node->set_datatype(result);
    return result;
}

OVScriptParser::DataType OVScriptParser::_reduce_identifier_node_type(IdentifierNode* p_id) {
    if (p_id->declared_block) {
        Map<StringName, LocalVarNode*>::Element* e = p_id->declared_block->variables.find(p_id->name);
        if (!e) return DataType();
        e->get()->usages++;
        return e->get()->datatype;
    }
    if (p_id->name == "#match_value") return DataType();
    if (current_function) {
        for (int i = 0; i < current_function->arguments.size(); i++) {
            if (current_function->arguments[i] != p_id->name) continue;
            return i < current_function->argument_types.size() ? current_function->argument_types[i] : DataType();
        }
    }
    return _reduce_identifier_type(nullptr, p_id->name, p_id->line, false);
}

OVScriptParser::DataType OVScriptParser::_reduce_operator_type(OperatorNode* p_op, bool& r_failed) {
    switch (p_op->op) {
        case Op::OP_CALL:
        case Op::OP_PARENT_CALL:
            return _reduce_function_call_type(p_op);
        case Op::OP_YIELD:
            return _reduce_yield_type(p_op, r_failed);
        case Op::OP_IS:
        case Op::OP_IS_BUILTIN:
            return _reduce_is_type(p_op, r_failed);
        case Op::OP_INDEX:
            return _reduce_index_type(p_op, r_failed);
        case Op::OP_INDEX_NAMED:
            return _reduce_named_index_type(p_op, r_failed);
        case Op::OP_NEGATE:
        case Op::OP_POSITIVE:
        case Op::OP_NOT:
        case Op::OP_BIT_NEGATE:
            return _reduce_unary_type(p_op, r_failed);
        case Op::OP_TERNARY_IF:
            return _reduce_ternary_type(p_op, r_failed);
        default:
            break;
    }
    if ((p_op->op >= Op::OP_IN && p_op->op <= Op::OP_SHIFT_RIGHT) ||
        (p_op->op >= Op::OP_BIT_AND && p_op->op <= Op::OP_BIT_XOR))
        return _reduce_binary_type(p_op, r_failed);
    r_failed = true;
    if (p_op->op >= Op::OP_INIT_ASSIGN && p_op->op <= Op::OP_ASSIGN_BIT_XOR) {
        _set_error("Assignment inside an expression isn't allowed (parser bug?).", p_op->line);
        return DataType();
    }
    _set_error("Parser bug: unhandled operation.", p_op->line);
    ERR_FAIL_V(DataType());
}

OVScriptParser::DataType OVScriptParser::_reduce_yield_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.size() != 2) return DataType();
    const DataType object = _reduce_node_type(p_op->arguments[0]);
    const DataType signal = _reduce_node_type(p_op->arguments[1]);
    if (object.has_type && object.kind == DataType::BUILTIN && object.builtin_type != Variant::OBJECT &&
        object.builtin_type != Variant::NIL) {
        r_failed = true;
        _set_error("The first argument of \"yield()\" must be an object.", p_op->line);
    } else if (signal.has_type && (signal.kind != DataType::BUILTIN || signal.builtin_type != Variant::STRING)) {
        r_failed = true;
        _set_error("The second argument of \"yield()\" must be a string.", p_op->line);
    }
    return DataType();
}

OVScriptParser::DataType OVScriptParser::_reduce_is_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.size() != 2) {
        r_failed = true;
        _set_error("Parser bug: binary operation without 2 arguments.", p_op->line);
        ERR_FAIL_V(DataType());
    }
    const DataType value = _reduce_node_type(p_op->arguments[0]);
    DataType type = _reduce_node_type(p_op->arguments[1]);
    if (check_types && type.has_type) {
        if (!type.is_meta_type &&
            (type.kind != DataType::NATIVE || !ClassDB::is_parent_class(type.native_type, "Script"))) {
            r_failed = true;
            _set_error("Invalid \"is\" test: the right operand isn't a type (neither a native type nor a script).",
                       p_op->line);
            return DataType();
        }
        type.is_meta_type = false;
        if (!_is_type_compatible(type, value) && !_is_type_compatible(value, type)) {
            r_failed = true;
            if (p_op->op == Op::OP_IS)
                _set_error("A value of type \"" + value.to_string() + "\" will never be an instance of \"" +
                               type.to_string() + "\".",
                           p_op->line);
            else
                _set_error("A value of type \"" + value.to_string() + "\" will never be of type \"" +
                               type.to_string() + "\".",
                           p_op->line);
            return DataType();
        }
    }
    DataType result = infer_builtin(Variant::BOOL);
    result.is_constant = true;
    return result;
}

OVScriptParser::DataType OVScriptParser::_reduce_index_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.size() != 2) {
        r_failed = true;
        _set_error("Parser bug: binary operation without 2 arguments.", p_op->line);
        ERR_FAIL_V(DataType());
    }
    Node* index_node = p_op->arguments[1];
    if (index_node->type == Node::TYPE_CONSTANT &&
        static_cast<ConstantNode*>(index_node)->value.get_type() == Variant::STRING) {
        // base["name"] is base.name.
        const ConstantNode* cn = static_cast<ConstantNode*>(index_node);
        IdentifierNode* id = alloc_node<IdentifierNode>();
        id->line = cn->line;
        id->column = cn->column;
        id->name = String(cn->value);
        id->datatype = cn->datatype;
        p_op->arguments.writer[1] = id;
        p_op->op = Op::OP_INDEX_NAMED;
        return _reduce_named_index_type(p_op, r_failed);
    }

    const DataType base = _reduce_node_type(p_op->arguments[0]);
    const DataType index = _reduce_node_type(index_node);
    if (!base.has_type || !check_types) return DataType();

    DataType result;
    if (index.has_type) {
        if (base.kind != DataType::BUILTIN) {
            if (!for_completion && (index.kind != DataType::BUILTIN || index.builtin_type != Variant::STRING)) {
                r_failed = true;
                _set_error("Only strings can be used as an index in the base type \"" + base.to_string() + "\".",
                           p_op->line);
            }
            return DataType();
        }
        const bool accepted = index.kind == DataType::BUILTIN ? infer_index_accepted(base.builtin_type, index.builtin_type)
                                                              : base.builtin_type == Variant::DICTIONARY;
        if (!accepted) {
            r_failed = true;
            _set_error("Invalid index type (" + index.to_string() + ") for base \"" + base.to_string() + "\".",
                       p_op->line);
            return DataType();
        }
        const Variant::Type b = base.builtin_type;
        if (index_node->type == Node::TYPE_CONSTANT && b != Variant::STRING && b != Variant::DICTIONARY &&
            b != Variant::ARRAY && !infer_is_pool_array(b)) {
            const Variant& key = static_cast<ConstantNode*>(index_node)->value;
            bool valid = false;
            const Variant element = infer_default_value(b).get(key, &valid);
            if (!valid) {
                r_failed = true;
                _set_error("Can't get index \"" + String(key) + "\" on base \"" + base.to_string() + "\".",
                           p_op->line);
                return DataType();
            }
            result = _type_from_variant(element);
            result.is_constant = false;
        }
    }
    if (!result.has_type && base.kind == DataType::BUILTIN) {
        bool fails = false;
        result = infer_index_element(base.builtin_type, fails);
        if (fails) {
            r_failed = true;
            _set_error("Can't index on a value of type \"" + base.to_string() + "\".", p_op->line);
            return DataType();
        }
    }
    return result;
}

OVScriptParser::DataType OVScriptParser::_reduce_named_index_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.size() != 2) {
        r_failed = true;
        _set_error("Parser bug: named index with invalid arguments.", p_op->line);
        ERR_FAIL_V(DataType());
    }
    if (p_op->arguments[1]->type != Node::TYPE_IDENTIFIER) {
        r_failed = true;
        _set_error("Parser bug: named index without identifier argument.", p_op->line);
        ERR_FAIL_V(DataType());
    }
    const DataType base = _reduce_node_type(p_op->arguments[0]);
    const StringName member = static_cast<IdentifierNode*>(p_op->arguments[1])->name;
    DataType result;
    if (!base.has_type) {
        // No type.
    } else if (!check_types || base.kind != DataType::BUILTIN) {
        result = _reduce_identifier_type(&base, member, p_op->line, true);
    } else if (base.builtin_type != Variant::NIL && base.builtin_type != Variant::DICTIONARY) {
        bool valid = false;
        const Variant value = infer_default_value(base.builtin_type).get(String(member), &valid);
        if (!valid) {
            r_failed = true;
            _set_error("Can't get index \"" + String(member) + "\" on base \"" + base.to_string() + "\".",
                       p_op->line);
            return DataType();
        }
        result = _type_from_variant(value);
        result.is_constant = false;
    }
    if (error_set) r_failed = true;
    return result;
}

OVScriptParser::DataType OVScriptParser::_reduce_unary_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.empty()) {
        r_failed = true;
        _set_error("Parser bug: unary operation without argument.", p_op->line);
        ERR_FAIL_V(DataType());
    }
    const DataType operand = _reduce_node_type(p_op->arguments[0]);
    if (!operand.has_type) return DataType();
    const Variant::Operator vop = _get_variant_operation(p_op->op);
    bool valid = false;
    const DataType result = _get_operation_type(vop, operand, operand, valid);
    if (!valid && check_types) {
        r_failed = true;
        _set_error("Invalid operand type (\"" + operand.to_string() + "\") to unary operator \"" +
                       Variant::get_operator_name(vop) + "\".",
                   p_op->line, p_op->column);
        return DataType();
    }
    return result;
}

OVScriptParser::DataType OVScriptParser::_reduce_binary_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.size() != 2) {
        r_failed = true;
        _set_error("Parser bug: binary operation without 2 arguments.", p_op->line);
        ERR_FAIL_V(DataType());
    }
    const DataType left = _reduce_node_type(p_op->arguments[0]);
    const DataType right = _reduce_node_type(p_op->arguments[1]);
    if (!left.has_type || !right.has_type) return DataType();
    const Variant::Operator vop = _get_variant_operation(p_op->op);
    bool valid = false;
    const DataType result = _get_operation_type(vop, left, right, valid);
    if (!valid && check_types) {
        r_failed = true;
        _set_error("Invalid operand types (\"" + left.to_string() + "\" and \"" + right.to_string() +
                       "\") to operator \"" + Variant::get_operator_name(vop) + "\".",
                   p_op->line, p_op->column);
        return DataType();
    }
    return result;
}

OVScriptParser::DataType OVScriptParser::_reduce_ternary_type(OperatorNode* p_op, bool& r_failed) {
    if (p_op->arguments.size() != 3) {
        r_failed = true;
        _set_error("Parser bug: ternary operation without 3 arguments.");
        ERR_FAIL_V(DataType());
    }
    const DataType when_true = _reduce_node_type(p_op->arguments[1]);
    const DataType when_false = _reduce_node_type(p_op->arguments[2]);
    _reduce_node_type(p_op->arguments[0]);
    if (!when_true.has_type || !when_false.has_type) return when_true;
    if (infer_same_type(when_true, when_false)) return when_true;
    if (_is_type_compatible(when_true, when_false)) return when_true;
    if (_is_type_compatible(when_false, when_true)) return when_false;
    return DataType();
}

OVScriptParser::DataType OVScriptParser::_reduce_cast_type(CastNode* p_cast, bool& r_failed) {
    const DataType source = _reduce_node_type(p_cast->source_node);
    const DataType cast = _resolve_type(p_cast->cast_type, p_cast->line);
    p_cast->cast_type = cast;
    if (source.has_type && check_types) {
        const bool source_builtin = source.kind == DataType::BUILTIN;
        const bool cast_builtin = cast.kind == DataType::BUILTIN;
        bool valid;
        if (source_builtin && cast_builtin)
            valid = Variant::can_convert(source.builtin_type, cast.builtin_type);
        else if (!source_builtin && !cast_builtin)
            valid = _is_type_compatible(cast, source) || _is_type_compatible(source, cast);
        else
            valid = false;
        if (!valid) {
            r_failed = true;
            _set_error("Invalid cast. Cannot convert from \"" + source.to_string() + "\" to \"" + cast.to_string() +
                           "\".",
                       p_cast->line);
            return DataType();
        }
    }
    return cast;
}
