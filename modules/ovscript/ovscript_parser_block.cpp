// Statements and blocks: the indentation rules, the statement forms of a
// function body and the nodes each leaves for the compiler.

#include <cmath>

#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

namespace {

// The integer of a constant range bound, truncated toward zero; a float
// outside the integer range saturates instead of converting undefinedly.
int64_t block_range_int(const Variant& p_value) {
    if (p_value.get_type() == Variant::INT) return int64_t(p_value);
    const double d = p_value;
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(d);
}

} // namespace

// --- Line ends and indentation -----------------------------------------------------

bool OVScriptParser::_end_statement() {
    const Tk::Token t = tokenizer->get_token();
    if (t == Tk::TK_SEMICOLON) {
        tokenizer->advance(1);
        return true;
    }
    return t == Tk::TK_NEWLINE || t == Tk::TK_EOF;
}

void OVScriptParser::_set_end_statement_error(const String& p_name) {
    const Tk::Token t = tokenizer->get_token();
    String message = "Expected end of statement (\"" + p_name + "\"), got " + String(Tk::get_token_name(t));
    if (t == Tk::TK_IDENTIFIER) message += " (\"" + String(tokenizer->get_token_identifier()) + "\")";
    _set_error(message + " instead.");
}

bool OVScriptParser::_enter_indent_block(BlockNode* p_block) {
    if (tokenizer->get_token() != Tk::TK_COLON) {
        _set_error("':' expected at end of line.", tokenizer->get_token_line(-1), tokenizer->get_token_column(-1));
        return false;
    }
    tokenizer->advance(1);
    if (tokenizer->get_token() == Tk::TK_EOF) return false;
    if (tokenizer->get_token() != Tk::TK_NEWLINE) {
        // The body follows on the header's line.
        indent_level.push_back(indent_level.back()->get());
        return true;
    }
    while (true) {
        if (tokenizer->get_token() != Tk::TK_NEWLINE) return false;
        const Tk::Token next = tokenizer->get_token(1);
        if (next == Tk::TK_EOF) return false;
        if (next == Tk::TK_NEWLINE) {
            if (p_block) {
                NewLineNode* nl = alloc_node<NewLineNode>();
                p_block->statements.push_back(nl);
            }
            tokenizer->advance(1);
            continue;
        }
        const IndentLevel current = indent_level.back()->get();
        const IndentLevel line(tokenizer->get_token_line_indent(), tokenizer->get_token_line_tab_indent());
        if (line.is_mixed(current)) {
            _set_error("Mixed tabs and spaces in indentation.");
            return false;
        }
        if (line.indent <= current.indent) return false;
        indent_level.push_back(line);
        tokenizer->advance(1);
        return true;
    }
}

bool OVScriptParser::_parse_newline() {
    const Tk::Token next = tokenizer->get_token(1);
    if (next == Tk::TK_EOF || next == Tk::TK_NEWLINE) {
        // An empty line's indentation is never compared.
        tokenizer->advance(1);
        return true;
    }
    const IndentLevel current = indent_level.back()->get();
    const int indent = tokenizer->get_token_line_indent();
    const int tabs = tokenizer->get_token_line_tab_indent();

    if (indent == current.indent) {
        if (tabs != current.tab_indent) {
            _set_error("Mixed tabs and spaces in indentation.");
            return false;
        }
        tokenizer->advance(1);
        return true;
    }
    if (indent > current.indent) {
        _set_error(tabs < current.tab_indent ? "Mixed tabs and spaces in indentation." : "Unexpected indentation.");
        return false;
    }
    if (tabs > current.tab_indent) {
        _set_error("Mixed tabs and spaces in indentation.");
        return false;
    }
    while (true) {
        if (indent_level.size() == 1) {
            _set_error("Invalid indentation. Bug?");
            return false;
        }
        const IndentLevel popped = indent_level.back()->get();
        indent_level.pop_back();
        const IndentLevel outer = indent_level.back()->get();
        if (outer.indent < indent) {
            _set_error("Unindent does not match any outer indentation level.");
            return false;
        }
        if (outer.is_mixed(popped)) {
            _set_error("Mixed tabs and spaces in indentation.");
            return false;
        }
        if (outer.indent == indent) {
            tokenizer->advance(1);
            return false; // one or more blocks end here
        }
    }
}

// --- The block loop -------------------------------------------------------------------

OVScriptParser::BlockNode* OVScriptParser::_new_block(BlockNode* p_parent, bool p_loop) {
    BlockNode* block = alloc_node<BlockNode>();
    block->parent_block = p_parent;
    block->can_break = p_loop;
    block->can_continue = p_loop;
    p_parent->nested_blocks.push_back(block);
    return block;
}

void OVScriptParser::_parse_block(BlockNode* p_block, bool p_static) {
    if (!_enter_nesting()) return;
    const IndentLevel own = indent_level.back()->get();

    while (!error_set) {
        if (indent_level.back()->get().indent < own.indent) {
            p_block->end_line = tokenizer->get_token_line();
            break;
        }
        if (pending_newline != -1) {
            NewLineNode* nl = alloc_node<NewLineNode>();
            nl->line = pending_newline;
            p_block->statements.push_back(nl);
            pending_newline = -1;
        }

        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_EOF) {
            p_block->end_line = tokenizer->get_token_line();
            break;
        }
        if (t == Tk::TK_ERROR) break; // the entry point reports the lexing error
        if (t == Tk::TK_NEWLINE) {
            const int line = tokenizer->get_token_line();
            if (!_parse_newline()) {
                if (!error_set) {
                    p_block->end_line = tokenizer->get_token_line();
                    pending_newline = p_block->end_line;
                }
                break;
            }
            NewLineNode* nl = alloc_node<NewLineNode>();
            nl->line = line;
            p_block->statements.push_back(nl);
        } else if (!_parse_statement(p_block, p_static)) {
            break;
        }
        if (error_set) break;

        // A block opened on its header's line holds one statement.
        const List<IndentLevel>::Element* below = indent_level.back()->prev();
        if (below && below->get().indent == own.indent) {
            if (below->get().tab_indent != own.tab_indent) {
                _set_error("Mixed tabs and spaces in indentation.");
                break;
            }
            indent_level.pop_back();
            p_block->end_line = tokenizer->get_token_line();
            break;
        }
    }
    nesting--;
}

bool OVScriptParser::_parse_statement(BlockNode* p_block, bool p_static) {
    switch (tokenizer->get_token()) {
        case Tk::TK_IF:
            return _parse_if(p_block, p_static);
        case Tk::TK_WHILE:
            return _parse_while(p_block, p_static);
        case Tk::TK_FOR:
            return _parse_for(p_block, p_static);
        case Tk::TK_BREAK:
        case Tk::TK_CONTINUE:
            return _parse_loop_jump(p_block);
        case Tk::TK_PASS: {
            const Tk::Token next = tokenizer->get_token(1);
            if (next != Tk::TK_SEMICOLON && next != Tk::TK_NEWLINE && next != Tk::TK_EOF) {
                _set_error("Expected \";\" or a line break.");
                return false;
            }
            tokenizer->advance(1);
            if (tokenizer->get_token() == Tk::TK_SEMICOLON) tokenizer->advance(1);
            return true;
        }
        case Tk::TK_RETURN:
            return _parse_return(p_block, p_static);
        case Tk::TK_MATCH:
            return _parse_match(p_block, p_static);
        case Tk::TK_VAR:
            return _parse_local_var(p_block, p_static);
        case Tk::TK_ASSERT:
            return _parse_assert(p_block, p_static);
        case Tk::TK_BREAKPOINT: {
            tokenizer->advance(1);
            BreakpointNode* bn = alloc_node<BreakpointNode>();
            p_block->statements.push_back(bn);
            if (!_end_statement()) {
                _set_end_statement_error("breakpoint");
                return false;
            }
            return true;
        }
        default:
            return _parse_expression_statement(p_block, p_static);
    }
}

// --- Statement forms -----------------------------------------------------------------

bool OVScriptParser::_parse_if(BlockNode* p_block, bool p_static) {
    const int block_indent = indent_level.back()->get().indent;
    tokenizer->advance(1);
    Node* condition = _parse_and_reduce_expression(p_block, p_static);
    if (!condition) return _recover_from_completion();

    ControlFlowNode* cf_if = alloc_node<ControlFlowNode>();
    cf_if->cf_type = ControlFlowNode::CF_IF;
    cf_if->arguments.push_back(condition);
    cf_if->body = _new_block(p_block, false);
    cf_if->body->if_condition = condition;
    if (!_enter_indent_block(cf_if->body)) {
        _set_error("Expected an indented block after \"if\".");
        return false;
    }
    current_block = cf_if->body;
    _parse_block(cf_if->body, p_static);
    current_block = p_block;
    if (error_set) return false;
    p_block->statements.push_back(cf_if);

    bool all_return = cf_if->body->has_return;
    bool else_return = false;
    ControlFlowNode* last = cf_if;
    while (true) {
        while (tokenizer->get_token() == Tk::TK_NEWLINE && _parse_newline()) {
        }
        if (error_set) return false;
        if (indent_level.back()->get().indent < block_indent) {
            p_block->end_line = tokenizer->get_token_line();
            return true;
        }
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_ELIF) {
            if (indent_level.back()->get().indent > block_indent) {
                _set_error("Invalid indentation.");
                return false;
            }
            tokenizer->advance(1);
            last->body_else = _new_block(p_block, false);
            ControlFlowNode* cf_else = alloc_node<ControlFlowNode>();
            cf_else->cf_type = ControlFlowNode::CF_IF;
            Node* elif_condition = _parse_and_reduce_expression(p_block, p_static);
            if (!elif_condition) {
                if (_recover_from_completion()) break;
                return false;
            }
            cf_else->arguments.push_back(elif_condition);
            last->body_else->statements.push_back(cf_else);
            cf_else->body = _new_block(p_block, false);
            if (!_enter_indent_block(cf_else->body)) {
                _set_error("Expected an indented block after \"elif\".");
                return false;
            }
            current_block = cf_else->body;
            _parse_block(cf_else->body, p_static);
            current_block = p_block;
            if (error_set) return false;
            if (all_return) all_return = cf_else->body->has_return;
            last = cf_else;
        } else if (t == Tk::TK_ELSE) {
            if (indent_level.back()->get().indent > block_indent) {
                _set_error("Invalid indentation.");
                return false;
            }
            tokenizer->advance(1);
            last->body_else = _new_block(p_block, false);
            if (!_enter_indent_block(last->body_else)) {
                _set_error("Expected an indented block after \"else\".");
                return false;
            }
            current_block = last->body_else;
            _parse_block(last->body_else, p_static);
            current_block = p_block;
            if (error_set) return false;
            if (all_return) {
                all_return = last->body_else->has_return;
                else_return = all_return;
            }
            break;
        } else {
            break;
        }
    }
    // An assignment: a chain that does not return on every path clears a
    // return seen earlier in the block.
    p_block->has_return = else_return;
    return true;
}

bool OVScriptParser::_parse_while(BlockNode* p_block, bool p_static) {
    tokenizer->advance(1);
    Node* condition = _parse_and_reduce_expression(p_block, p_static);
    if (!condition) return _recover_from_completion();

    ControlFlowNode* cf_while = alloc_node<ControlFlowNode>();
    cf_while->cf_type = ControlFlowNode::CF_WHILE;
    cf_while->arguments.push_back(condition);
    cf_while->body = _new_block(p_block, true);
    if (!_enter_indent_block(cf_while->body)) {
        _set_error("Expected an indented block after \"while\".");
        return false;
    }
    current_block = cf_while->body;
    _parse_block(cf_while->body, p_static);
    current_block = p_block;
    if (error_set) return false;
    p_block->statements.push_back(cf_while);
    return true;
}

// A call of range() with 1 to 3 arguments becomes the int, Vector2 or Vector3
// the loop walks: a constant when the bounds are constant numbers, else a
// constructor call. The loop variable of any range() call is an int.
OVScriptParser::Node* OVScriptParser::_rewrite_range_call(Node* p_container, DataType& r_var_type) {
    if (p_container->type != Node::TYPE_OPERATOR) return p_container;
    OperatorNode* call = static_cast<OperatorNode*>(p_container);
    if (call->op != OperatorNode::OP_CALL || call->arguments.empty() ||
        call->arguments[0]->type != Node::TYPE_BUILT_IN_FUNCTION ||
        static_cast<BuiltInFunctionNode*>(call->arguments[0])->function != OVScriptFunctions::GEN_RANGE)
        return p_container;

    r_var_type.has_type = true;
    r_var_type.kind = DataType::BUILTIN;
    r_var_type.builtin_type = Variant::INT;

    const int argc = call->arguments.size() - 1;
    if (argc < 1 || argc > 3) return p_container;

    bool constant = true;
    for (int i = 1; i <= argc; i++) {
        const Node* a = call->arguments[i];
        const Variant::Type t =
            a->type == Node::TYPE_CONSTANT ? static_cast<const ConstantNode*>(a)->value.get_type() : Variant::NIL;
        if (t != Variant::INT && t != Variant::REAL) constant = false;
    }
    if (constant) {
        auto value = [call](int p_index) -> const Variant& {
            return static_cast<const ConstantNode*>(call->arguments[p_index])->value;
        };
        Variant v;
        if (argc == 1)
            v = block_range_int(value(1));
        else if (argc == 2)
            v = Vector2(double(value(1)), double(value(2)));
        else
            v = Vector3(double(value(1)), double(value(2)), double(value(3)));
        return _make_constant(v);
    }

    static const Variant::Type range_types[] = {Variant::INT, Variant::VECTOR2, Variant::VECTOR3};
    OperatorNode* construct = alloc_node<OperatorNode>();
    construct->op = OperatorNode::OP_CALL;
    TypeNode* tn = alloc_node<TypeNode>();
    tn->vtype = range_types[argc - 1];
    construct->arguments.push_back(tn);
    for (int i = 1; i <= argc; i++) construct->arguments.push_back(call->arguments[i]);
    return construct;
}

bool OVScriptParser::_parse_for(BlockNode* p_block, bool p_static) {
    tokenizer->advance(1);
    if (!tokenizer->is_token_literal(0, true)) {
        _set_error("Identifier expected after \"for\".");
        return false;
    }
    IdentifierNode* id = alloc_node<IdentifierNode>();
    id->name = tokenizer->get_token_literal();
    for (BlockNode* b = p_block; b; b = b->parent_block) {
        const Map<StringName, LocalVarNode*>::Element* e = b->variables.find(id->name);
        if (e) {
            _set_error("Variable \"" + String(id->name) + "\" already defined in the scope (at line " +
                       itos(e->value()->line) + ").");
            return false;
        }
    }
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_IN) {
        _set_error("\"in\" expected after identifier.");
        return false;
    }
    tokenizer->advance(1);

    Node* container = _parse_and_reduce_expression(p_block, p_static);
    if (!container) return _recover_from_completion();
    DataType var_type;
    container = _rewrite_range_call(container, var_type);

    ControlFlowNode* cf_for = alloc_node<ControlFlowNode>();
    cf_for->cf_type = ControlFlowNode::CF_FOR;
    cf_for->arguments.push_back(id);
    cf_for->arguments.push_back(container);
    cf_for->body = _new_block(p_block, true);
    if (!_enter_indent_block(cf_for->body)) {
        _set_error("Expected indented block after \"for\".");
        return false;
    }

    current_block = cf_for->body;
    LocalVarNode* var = alloc_node<LocalVarNode>();
    var->name = id->name;
    var->line = id->line;
    var->assignments = 1;
    var->datatype = var_type;
    id->declared_block = cf_for->body;
    id->datatype = var_type;
    cf_for->body->variables.insert(var->name, var);

    _parse_block(cf_for->body, p_static);
    current_block = p_block;
    if (error_set) return false;
    p_block->statements.push_back(cf_for);
    return true;
}

bool OVScriptParser::_parse_loop_jump(BlockNode* p_block) {
    const bool is_break = tokenizer->get_token() == Tk::TK_BREAK;
    bool allowed = false;
    for (BlockNode* b = p_block; b && !allowed; b = b->parent_block) allowed = is_break ? b->can_break : b->can_continue;
    if (!allowed) {
        _set_error(is_break ? "Unexpected keyword \"break\" outside a loop."
                            : "Unexpected keyword \"continue\" outside a loop.");
        return false;
    }
    ControlFlowNode* cf = alloc_node<ControlFlowNode>();
    cf->cf_type = is_break ? ControlFlowNode::CF_BREAK : ControlFlowNode::CF_CONTINUE;
    tokenizer->advance(1);
    p_block->statements.push_back(cf);
    if (!_end_statement()) {
        _set_end_statement_error(is_break ? "break" : "continue");
        return false;
    }
    return true;
}

bool OVScriptParser::_parse_return(BlockNode* p_block, bool p_static) {
    const int line = tokenizer->get_token_line();
    tokenizer->advance(1);
    ControlFlowNode* cf_return = alloc_node<ControlFlowNode>();
    cf_return->cf_type = ControlFlowNode::CF_RETURN;
    cf_return->line = line;

    const Tk::Token t = tokenizer->get_token();
    if (t == Tk::TK_SEMICOLON || t == Tk::TK_NEWLINE || t == Tk::TK_EOF) {
        p_block->statements.push_back(cf_return);
        p_block->has_return = true;
        _end_statement();
        return true;
    }
    Node* value = _parse_and_reduce_expression(p_block, p_static);
    if (!value) return _recover_from_completion();
    cf_return->arguments.push_back(value);
    p_block->statements.push_back(cf_return);
    p_block->has_return = true;
    if (!_end_statement()) {
        _set_end_statement_error("return");
        return false;
    }
    return true;
}

bool OVScriptParser::_parse_local_var(BlockNode* p_block, bool p_static) {
    tokenizer->advance(1);
    const int var_line = tokenizer->get_token_line();
    if (!tokenizer->is_token_literal(0, true)) {
        _set_error("Expected an identifier for the local variable name.");
        return false;
    }
    const StringName name = tokenizer->get_token_literal();
    auto already_defined = [&](int p_line) {
        _set_error("Variable \"" + String(name) + "\" already defined in the scope (at line " + itos(p_line) + ").");
        return false;
    };
    if (current_function) {
        for (int i = 0; i < current_function->arguments.size(); i++) {
            if (current_function->arguments[i] == name) return already_defined(current_function->line);
        }
    }
    for (BlockNode* b = p_block; b; b = b->parent_block) {
        const Map<StringName, LocalVarNode*>::Element* e = b->variables.find(name);
        if (e) return already_defined(e->value()->line);
    }
    tokenizer->advance(1);

    LocalVarNode* var = alloc_node<LocalVarNode>();
    var->name = name;
    var->line = var_line;
    p_block->statements.push_back(var);

    if (tokenizer->get_token() == Tk::TK_COLON) {
        if (tokenizer->get_token(1) == Tk::TK_ASSIGN) {
            var->datatype = DataType();
            var->datatype.infer_type = true;
            tokenizer->advance(1);
        } else if (!_parse_type(var->datatype)) {
            _set_error("Expected a type for the variable.");
            return false;
        }
    }

    Node* assigned;
    if (tokenizer->get_token() == Tk::TK_ASSIGN) {
        tokenizer->advance(1);
        assigned = _parse_and_reduce_expression(p_block, p_static);
        if (!assigned) return _recover_from_completion();
        var->assignments++;
    } else {
        assigned = _get_default_value_for_type(var->datatype, var_line);
    }

    p_block->variables.insert(name, var);
    IdentifierNode* id = alloc_node<IdentifierNode>();
    id->name = name;
    id->declared_block = p_block;
    id->line = var_line;
    // The declaration's own store is typed by the declared type.
    if (var->datatype.has_type) id->datatype = var->datatype;
    OperatorNode* op = alloc_node<OperatorNode>();
    op->op = OperatorNode::OP_ASSIGN;
    op->arguments.push_back(id);
    op->arguments.push_back(assigned);
    op->line = var_line;
    p_block->statements.push_back(op);
    var->assign = assigned;
    var->assign_op = op;

    if (!_end_statement()) {
        _set_end_statement_error("var");
        return false;
    }
    return true;
}

bool OVScriptParser::_parse_assert(BlockNode* p_block, bool p_static) {
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_OPEN) {
        _set_error("Expected '(' after assert");
        return false;
    }
    const int assert_line = tokenizer->get_token_line();
    tokenizer->advance(1);
    Vector<Node*> args;
    if (!_parse_arguments(p_block, args, p_static, false, false)) return _recover_from_completion();
    if (args.empty() || args.size() > 2) {
        _set_error("Wrong number of arguments, expected 1 or 2", assert_line);
        return false;
    }
    for (int i = 0; i < args.size(); i++) {
        if (!_check_expression_depth(args[i])) return false;
    }
    AssertNode* an = alloc_node<AssertNode>();
    an->line = assert_line;
    an->condition = _reduce_expression(args[0], p_static);
    if (args.size() == 2) {
        an->message = _reduce_expression(args[1], p_static);
    } else {
        ConstantNode* empty = alloc_node<ConstantNode>();
        empty->value = String();
        an->message = empty;
    }
    if (error_set) return false;
    p_block->statements.push_back(an);
    if (!_end_statement()) {
        _set_end_statement_error("assert");
        return false;
    }
    return true;
}

bool OVScriptParser::_parse_expression_statement(BlockNode* p_block, bool p_static) {
    Node* expression = _parse_and_reduce_expression(p_block, p_static, false, true);
    if (!expression) return _recover_from_completion();
    p_block->statements.push_back(expression);
    if (!_end_statement()) {
        if (tokenizer->get_token() == Tk::TK_COLON && tokenizer->get_token(1) == Tk::TK_ASSIGN) {
            _set_error("Unexpected ':=', use '=' instead. Expected end of statement after expression.");
        } else {
            _set_error("Expected end of statement after expression, got " +
                       String(Tk::get_token_name(tokenizer->get_token())) + " instead.");
        }
        return false;
    }
    return true;
}
