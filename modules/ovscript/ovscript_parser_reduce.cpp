// Constant folding: operators, constructors and indexing over constant
// operands become constants, bottom-up; assignments to what cannot be
// assigned are refused.

#include "core/error_macros.h"
#include "modules/ovscript/ovscript_parser.h"

Variant::Operator OVScriptParser::_get_variant_operation(const OperatorNode::Operator& p_op) {
    switch (p_op) {
        case OperatorNode::OP_NEGATE: return Variant::OP_NEGATE;
        case OperatorNode::OP_POSITIVE: return Variant::OP_POSITIVE;
        case OperatorNode::OP_NOT: return Variant::OP_NOT;
        case OperatorNode::OP_BIT_NEGATE: return Variant::OP_BIT_NEGATE;
        case OperatorNode::OP_IN: return Variant::OP_IN;
        case OperatorNode::OP_EQUAL: return Variant::OP_EQUAL;
        case OperatorNode::OP_NOT_EQUAL: return Variant::OP_NOT_EQUAL;
        case OperatorNode::OP_LESS: return Variant::OP_LESS;
        case OperatorNode::OP_LESS_EQUAL: return Variant::OP_LESS_EQUAL;
        case OperatorNode::OP_GREATER: return Variant::OP_GREATER;
        case OperatorNode::OP_GREATER_EQUAL: return Variant::OP_GREATER_EQUAL;
        case OperatorNode::OP_AND: return Variant::OP_AND;
        case OperatorNode::OP_OR: return Variant::OP_OR;
        case OperatorNode::OP_ASSIGN_ADD:
        case OperatorNode::OP_ADD: return Variant::OP_ADD;
        case OperatorNode::OP_ASSIGN_SUBTRACT:
        case OperatorNode::OP_SUBTRACT: return Variant::OP_SUBTRACT;
        case OperatorNode::OP_ASSIGN_MULTIPLY:
        case OperatorNode::OP_MULTIPLY: return Variant::OP_MULTIPLY;
        case OperatorNode::OP_ASSIGN_DIVIDE:
        case OperatorNode::OP_DIVIDE: return Variant::OP_DIVIDE;
        case OperatorNode::OP_ASSIGN_MODULE:
        case OperatorNode::OP_MODULE: return Variant::OP_MODULE;
        case OperatorNode::OP_ASSIGN_SHIFT_LEFT:
        case OperatorNode::OP_SHIFT_LEFT: return Variant::OP_SHIFT_LEFT;
        case OperatorNode::OP_ASSIGN_SHIFT_RIGHT:
        case OperatorNode::OP_SHIFT_RIGHT: return Variant::OP_SHIFT_RIGHT;
        case OperatorNode::OP_ASSIGN_BIT_AND:
        case OperatorNode::OP_BIT_AND: return Variant::OP_BIT_AND;
        case OperatorNode::OP_ASSIGN_BIT_OR:
        case OperatorNode::OP_BIT_OR: return Variant::OP_BIT_OR;
        case OperatorNode::OP_ASSIGN_BIT_XOR:
        case OperatorNode::OP_BIT_XOR: return Variant::OP_BIT_XOR;
        default: return Variant::OP_MAX;
    }
}

OVScriptParser::ConstantNode* OVScriptParser::_make_constant(const Variant& p_value) {
    ConstantNode* cn = alloc_node<ConstantNode>();
    cn->value = p_value;
    cn->datatype = _type_from_variant(p_value);
    return cn;
}

// A folding error stands at the current token's column and, once it is the
// recorded error, on the line of the node being folded.
void OVScriptParser::_set_reduce_error(const String& p_error, Node* p_node) {
    const bool first = !error_set;
    _set_error(p_error);
    if (first) error_line = p_node->line;
}

OVScriptParser::Node* OVScriptParser::_reduce_expression(Node* p_node, bool p_to_const) {
    switch (p_node->type) {
        case Node::TYPE_DICTIONARY: {
            DictionaryNode* dn = static_cast<DictionaryNode*>(p_node);
            bool all_constants = true;
            for (int i = 0; i < dn->elements.size(); i++) {
                dn->elements.writer[i].key = _reduce_expression(dn->elements[i].key, p_to_const);
                if (dn->elements[i].key->type != Node::TYPE_CONSTANT) all_constants = false;
                dn->elements.writer[i].value = _reduce_expression(dn->elements[i].value, p_to_const);
                if (dn->elements[i].value->type != Node::TYPE_CONSTANT) all_constants = false;
            }
            if (!all_constants || !p_to_const) return p_node;
            Dictionary dict;
            for (int i = 0; i < dn->elements.size(); i++) {
                dict[static_cast<ConstantNode*>(dn->elements[i].key)->value] =
                    static_cast<ConstantNode*>(dn->elements[i].value)->value;
            }
            return _make_constant(dict);
        }
        case Node::TYPE_ARRAY: {
            ArrayNode* an = static_cast<ArrayNode*>(p_node);
            bool all_constants = true;
            for (int i = 0; i < an->elements.size(); i++) {
                an->elements.writer[i] = _reduce_expression(an->elements[i], p_to_const);
                if (an->elements[i]->type != Node::TYPE_CONSTANT) all_constants = false;
            }
            if (!all_constants || !p_to_const) return p_node;
            Array arr;
            arr.resize(an->elements.size());
            for (int i = 0; i < an->elements.size(); i++) arr[i] = static_cast<ConstantNode*>(an->elements[i])->value;
            return _make_constant(arr);
        }
        case Node::TYPE_OPERATOR:
            break;
        default:
            return p_node;
    }

    OperatorNode* op = static_cast<OperatorNode*>(p_node);
    bool all_constants = true;
    int last_not_constant = -1;
    for (int i = 0; i < op->arguments.size(); i++) {
        op->arguments.writer[i] = _reduce_expression(op->arguments[i], p_to_const);
        if (op->arguments[i]->type != Node::TYPE_CONSTANT) {
            all_constants = false;
            last_not_constant = i;
        }
    }
    auto constant_at = [op](int p_index) -> const Variant& {
        return static_cast<ConstantNode*>(op->arguments[p_index])->value;
    };

    switch (op->op) {
        case OperatorNode::OP_IS:
        case OperatorNode::OP_PARENT_CALL:
        case OperatorNode::OP_YIELD:
            return p_node;

        case OperatorNode::OP_CALL: {
            if (op->arguments.empty() || last_not_constant != 0) return p_node;
            // Calls of the language's built-in functions are left for run
            // time: only constructors of built-in types fold here.
            if (op->arguments[0]->type != Node::TYPE_TYPE) return p_node;
            const Variant::Type vtype = static_cast<TypeNode*>(op->arguments[0])->vtype;
            Vector<const Variant*> ptrs;
            for (int i = 1; i < op->arguments.size(); i++) ptrs.push_back(&constant_at(i));
            Variant::CallError ce;
            const Variant v = Variant::construct(vtype, ptrs.ptrw(), ptrs.size(), ce, true);
            if (ce.error == Variant::CallError::CALL_OK) return _make_constant(v);

            const String where = "'" + Variant::get_type_name(vtype) + "' constructor";
            String message;
            switch (ce.error) {
                case Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
                    message = "Too many arguments for " + where + ".";
                    break;
                case Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
                    message = "Too few arguments for " + where + ".";
                    break;
                case Variant::CallError::CALL_ERROR_INVALID_ARGUMENT:
                    message = "Invalid argument (#" + itos(ce.argument + 1) + ") for " + where + ".";
                    break;
                default:
                    message = "Invalid arguments for " + where + ".";
                    break;
            }
            _set_reduce_error(message, op);
            return p_node;
        }

        case OperatorNode::OP_INDEX: {
            if (!all_constants) return p_node;
            bool valid = false;
            const Variant v = constant_at(0).get(constant_at(1), &valid);
            if (!valid) {
                _set_reduce_error("invalid index in constant expression", op);
                return p_node;
            }
            return _make_constant(v);
        }

        case OperatorNode::OP_INDEX_NAMED: {
            if (op->arguments[0]->type != Node::TYPE_CONSTANT || op->arguments[1]->type != Node::TYPE_IDENTIFIER)
                return p_node;
            const StringName& name = static_cast<IdentifierNode*>(op->arguments[1])->name;
            bool valid = false;
            const Variant v = constant_at(0).get_named(name, &valid);
            if (!valid) {
                _set_reduce_error("invalid index '" + String(name) + "' in constant expression", op);
                return p_node;
            }
            return _make_constant(v);
        }

        case OperatorNode::OP_ASSIGN:
        case OperatorNode::OP_ASSIGN_ADD:
        case OperatorNode::OP_ASSIGN_SUBTRACT:
        case OperatorNode::OP_ASSIGN_MULTIPLY:
        case OperatorNode::OP_ASSIGN_DIVIDE:
        case OperatorNode::OP_ASSIGN_MODULE:
        case OperatorNode::OP_ASSIGN_SHIFT_LEFT:
        case OperatorNode::OP_ASSIGN_SHIFT_RIGHT:
        case OperatorNode::OP_ASSIGN_BIT_AND:
        case OperatorNode::OP_ASSIGN_BIT_OR:
        case OperatorNode::OP_ASSIGN_BIT_XOR: {
            const Node* target = op->arguments[0];
            if (target->type == Node::TYPE_CONSTANT) {
                _set_reduce_error("Can't assign to constant", op);
            } else if (target->type == Node::TYPE_SELF) {
                _set_reduce_error("Can't assign to self.", op);
            } else if (target->type == Node::TYPE_OPERATOR) {
                const OperatorNode::Operator top = static_cast<const OperatorNode*>(target)->op;
                if (top != OperatorNode::OP_INDEX && top != OperatorNode::OP_INDEX_NAMED)
                    _set_reduce_error("Can't assign to an expression", op);
            }
            return p_node;
        }

        default:
            break;
    }

    if (!all_constants) return p_node;

    switch (op->op) {
        case OperatorNode::OP_NEGATE:
        case OperatorNode::OP_POSITIVE:
        case OperatorNode::OP_NOT:
        case OperatorNode::OP_BIT_NEGATE: {
            bool valid = false;
            Variant v;
            Variant::evaluate(_get_variant_operation(op->op), constant_at(0), Variant(), v, valid);
            if (!valid) {
                _set_reduce_error("Invalid operand for unary operator", op);
                return p_node;
            }
            return _make_constant(v);
        }
        case OperatorNode::OP_TERNARY_IF:
            return constant_at(0).booleanize() ? op->arguments[1] : op->arguments[2];
        default: {
            const Variant::Operator vop = _get_variant_operation(op->op);
            if (vop == Variant::OP_MAX) {
                ERR_PRINT("Parser bug, unknown operator in constant folding.");
                return p_node;
            }
            bool valid = false;
            Variant v;
            Variant::evaluate(vop, constant_at(0), constant_at(1), v, valid);
            if (!valid) {
                _set_reduce_error("Invalid operands for operator", op);
                return p_node;
            }
            return _make_constant(v);
        }
    }
}
