// The function-body half of the checking pass: every statement of every
// block typed, local declarations, assignments and returns checked against
// their declared types, match statements turned into conditions, and a
// conversion put in where a typed built-in variable takes another built-in.

#include "modules/ovscript/ovscript_parser.h"

namespace {

bool check_blocks_is_null(const OVScriptParser::DataType& p_type) {
    return p_type.has_type && p_type.kind == OVScriptParser::DataType::BUILTIN && p_type.builtin_type == Variant::NIL;
}

} // namespace

void OVScriptParser::_check_class_blocks_types(ClassNode* p_class, bool p_skip_static) {
    for (int pass = p_skip_static ? 1 : 0; pass < 2; pass++) {
        const Vector<FunctionNode*>& functions = pass == 0 ? p_class->static_functions : p_class->functions;
        for (int i = 0; i < functions.size(); i++) {
            FunctionNode* f = functions[i];
            current_function = f;
            current_block = f->body;
            if (f->body) _check_block_types(f->body);
            current_function = nullptr;
            current_block = nullptr;
            if (error_set) return;
        }
    }
    for (int i = 0; i < p_class->subclasses.size(); i++) {
        current_class = p_class->subclasses[i];
        _check_class_blocks_types(current_class);
        if (error_set) return;
        current_class = p_class;
    }
}

void OVScriptParser::_check_block_types(BlockNode* p_block) {
    const Node* last_var_assign = nullptr;
    for (int i = 0; i < p_block->statements.size(); i++) {
        Node* statement = p_block->statements[i];
        switch (statement->type) {
            case Node::TYPE_CONSTANT:
                if (static_cast<ConstantNode*>(statement)->value.get_type() != Variant::STRING)
                    _reduce_node_type(statement);
                break;
            case Node::TYPE_BREAKPOINT:
            case Node::TYPE_NEWLINE:
                break;
            case Node::TYPE_ASSERT: {
                AssertNode* an = static_cast<AssertNode*>(statement);
                _reduce_node_type(an->condition);
                _reduce_node_type(an->message);
            } break;
            case Node::TYPE_LOCAL_VAR: {
                LocalVarNode* lv = static_cast<LocalVarNode*>(statement);
                last_var_assign = lv->assign;
                _check_local_var_types(lv);
            } break;
            case Node::TYPE_CONTROL_FLOW: {
                ControlFlowNode* cf = static_cast<ControlFlowNode*>(statement);
                if (cf->cf_type == ControlFlowNode::CF_RETURN) {
                    _check_return_types(cf);
                } else if (cf->cf_type == ControlFlowNode::CF_MATCH) {
                    if (!cf->match) {
                        _set_error("Parser bug: match statement without its match.", cf->line);
                        return;
                    }
                    _transform_match_statment(cf->match);
                } else {
                    for (int a = 0; a < cf->arguments.size(); a++) _reduce_node_type(cf->arguments[a]);
                }
            } break;
            case Node::TYPE_OPERATOR: {
                OperatorNode* op = static_cast<OperatorNode*>(statement);
                if (op->op == OperatorNode::OP_CALL || op->op == OperatorNode::OP_PARENT_CALL) {
                    _reduce_function_call_type(op);
                    if (error_set) return;
                } else if (op->op >= OperatorNode::OP_ASSIGN && op->op <= OperatorNode::OP_ASSIGN_BIT_XOR) {
                    _check_assignment_types(op, last_var_assign);
                } else {
                    _reduce_node_type(statement);
                }
            } break;
            default:
                _reduce_node_type(statement);
                break;
        }
    }
    if (error_set) return;
    for (List<BlockNode*>::Element* e = p_block->nested_blocks.front(); e; e = e->next()) {
        current_block = e->get();
        _check_block_types(e->get());
        if (error_set) return;
        current_block = p_block;
    }
}

void OVScriptParser::_check_local_var_types(LocalVarNode* p_var) {
    const int line = p_var->line;
    p_var->datatype = _resolve_type(p_var->datatype, line);
    if (!p_var->assign) return;
    if (!p_var->assign_op || p_var->assign_op->arguments.size() < 2) {
        _set_error("Parser bug: local variable without its assignment.", line);
        return;
    }
    p_var->assign_op->arguments[0]->set_datatype(p_var->datatype);
    const DataType value = _reduce_node_type(p_var->assign);
    const DataType declared = p_var->datatype;
    if (!_is_type_compatible(declared, value) && !_is_type_compatible(value, declared)) {
        if (declared.kind == DataType::BUILTIN && _is_type_compatible(declared, value, true)) {
            p_var->assign = _make_conversion(p_var->assign, declared, line);
            p_var->assign_op->arguments.writer[1] = p_var->assign;
        } else {
            _set_error("The assigned value type (" + value.to_string() + ") doesn't match the variable's type (" +
                           declared.to_string() + ").",
                       line);
            return;
        }
    }
    if (!declared.infer_type) return;
    if (!value.has_type) {
        _set_error("The assigned value doesn't have a set type; the variable type can't be inferred.", line);
        return;
    }
    if (check_blocks_is_null(value)) {
        _set_error("The variable type cannot be inferred because its value is \"null\".", line);
        return;
    }
    p_var->datatype = value;
    p_var->datatype.has_type = true;
    p_var->datatype.is_constant = false;
}

void OVScriptParser::_check_return_types(ControlFlowNode* p_return) {
    const bool has_value = !p_return->arguments.empty();
    DataType value;
    if (has_value) {
        value = _reduce_node_type(p_return->arguments[0]);
        if (error_set) return;
    }
    if (!current_function) return;
    const DataType expected = current_function->get_datatype();
    if (!expected.has_type) return;
    if (check_blocks_is_null(expected)) {
        if (has_value) _set_error("A void function cannot return a value.", p_return->line, p_return->column);
        return;
    }
    if (!has_value) {
        _set_error("A non-void function must return a value.", p_return->line, p_return->column);
    } else if (!_is_type_compatible(expected, value)) {
        _set_error("The returned value type (" + value.to_string() + ") doesn't match the function return type (" +
                       expected.to_string() + ").",
                   p_return->line, p_return->column);
    }
}

void OVScriptParser::_check_assignment_types(OperatorNode* p_assign, const Node* p_last_var_assign) {
    const int line = p_assign->line;
    if (p_assign->arguments.size() < 2) {
        _set_error("Parser bug: operation without enough arguments.", line, p_assign->column);
        return;
    }
    if (p_assign->arguments[1] == p_last_var_assign) return;

    const DataType target = _reduce_node_type(p_assign->arguments[0]);
    if (error_set) return;
    if (check_types && target.is_constant) {
        _set_error("Can't assign a new value to a constant.", line);
        return;
    }
    const bool plain = p_assign->op == OperatorNode::OP_ASSIGN;
    DataType value;
    if (plain) {
        value = _reduce_node_type(p_assign->arguments[1]);
    } else {
        const DataType operand = _reduce_node_type(p_assign->arguments[1]);
        if (!operand.has_type) return;
        const Variant::Operator vop = _get_variant_operation(p_assign->op);
        bool valid = false;
        value = _get_operation_type(vop, target, operand, valid);
        if (check_types && !valid) {
            _set_error("Invalid operand types (\"" + target.to_string() + "\" and \"" + operand.to_string() +
                           "\") to assignment operator \"" + Variant::get_operator_name(vop) + "\".",
                       line);
            return;
        }
    }

    bool typed = target.has_type && value.has_type;
    if (check_types && !_is_type_compatible(target, value)) {
        if (_is_type_compatible(value, target)) {
            typed = false;
        } else if (target.kind != DataType::BUILTIN || !_is_type_compatible(target, value, true)) {
            _set_error("The assigned value's type (" + value.to_string() + ") doesn't match the variable's type (" +
                           target.to_string() + ").",
                       line);
            return;
        } else if (plain) {
            p_assign->arguments.writer[1] = _make_conversion(p_assign->arguments[1], target, line);
            typed = true;
        } else {
            typed = false;
        }
    }
    p_assign->datatype.has_type = typed;
}
