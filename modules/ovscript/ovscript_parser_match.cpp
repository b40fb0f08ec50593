// The match statement: its branches and patterns at parse time, and the
// rewrite of each branch into one condition over the matched value plus the
// assignments of the variables its patterns bind.

#include "core/error_macros.h"
#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

bool OVScriptParser::_parse_match(BlockNode* p_block, bool p_static) {
    tokenizer->advance(1);
    MatchNode* match = alloc_node<MatchNode>();
    Node* value = _parse_and_reduce_expression(p_block, p_static);
    if (!value) return _recover_from_completion();
    match->val_to_match = value;

    if (!_enter_indent_block()) {
        _set_error("Expected indented pattern matching block after \"match\".");
        return false;
    }
    BlockNode* compiled = alloc_node<BlockNode>();
    compiled->parent_class = p_block->parent_class;
    compiled->parent_block = p_block;
    compiled->can_continue = true;
    p_block->nested_blocks.push_back(compiled);

    _parse_pattern_block(compiled, match->branches, p_static);
    if (error_set) return false;

    ControlFlowNode* cf = alloc_node<ControlFlowNode>();
    cf->cf_type = ControlFlowNode::CF_MATCH;
    cf->match = match;
    cf->body = compiled;
    p_block->has_return = p_block->has_return || compiled->has_return;
    p_block->statements.push_back(cf);
    _end_statement();
    return true;
}

void OVScriptParser::_parse_pattern_block(BlockNode* p_block, Vector<PatternBranchNode*>& r_branches, bool p_static) {
    const int indent = indent_level.back()->get().indent;
    p_block->has_return = true;
    bool any_catch_all = false;
    if (!_enter_nesting()) return;

    while (true) {
        while (tokenizer->get_token() == Tk::TK_NEWLINE && _parse_newline()) {
        }
        if (error_set) break;
        if (indent_level.back()->get().indent < indent) break;
        pending_newline = -1;

        PatternBranchNode* branch = alloc_node<PatternBranchNode>();
        branch->body = alloc_node<BlockNode>();
        branch->body->parent_block = p_block;
        p_block->nested_blocks.push_back(branch->body);
        current_block = branch->body;

        PatternNode* first = _parse_pattern(p_static);
        if (!first) break;
        branch->patterns.push_back(first);
        bool catch_all = first->pt_type == PatternNode::PT_BIND || first->pt_type == PatternNode::PT_WILDCARD;

        bool failed = false;
        while (tokenizer->get_token() == Tk::TK_COMMA) {
            tokenizer->advance(1);
            PatternNode* next = _parse_pattern(p_static);
            if (!next) {
                failed = true;
                break;
            }
            if (next->pt_type == PatternNode::PT_BIND) {
                _set_error("Cannot use bindings with multipattern.");
                failed = true;
                break;
            }
            if (next->pt_type == PatternNode::PT_WILDCARD) catch_all = true;
            branch->patterns.push_back(next);
        }
        if (failed) break;
        if (catch_all) any_catch_all = true;

        if (!_enter_indent_block()) {
            _set_error("Expected block in pattern branch");
            break;
        }
        _parse_block(branch->body, p_static);
        current_block = p_block;
        if (!branch->body->has_return) p_block->has_return = false;
        r_branches.push_back(branch);
    }
    nesting--;
    if (!any_catch_all) p_block->has_return = false;
}

bool OVScriptParser::_at_ignore_rest() const {
    return tokenizer->get_token() == Tk::TK_PERIOD && tokenizer->get_token(1) == Tk::TK_PERIOD;
}

OVScriptParser::PatternNode* OVScriptParser::_new_ignore_rest() {
    PatternNode* rest = alloc_node<PatternNode>();
    rest->pt_type = PatternNode::PT_IGNORE_REST;
    return rest;
}

// After "..": the closing token, optionally after a comma, must follow.
bool OVScriptParser::_close_after_ignore_rest(Tk::Token p_close, const char* p_error) {
    tokenizer->advance(2);
    if (tokenizer->get_token() == Tk::TK_COMMA && tokenizer->get_token(1) == p_close) {
        tokenizer->advance(2);
        return true;
    }
    if (tokenizer->get_token() == p_close) {
        tokenizer->advance(1);
        return true;
    }
    _set_error(p_error);
    return false;
}

OVScriptParser::PatternNode* OVScriptParser::_parse_dictionary_pattern(PatternNode* p_pattern, bool p_static) {
    tokenizer->advance(1);
    p_pattern->pt_type = PatternNode::PT_DICTIONARY;
    while (true) {
        if (tokenizer->get_token() == Tk::TK_CURLY_CLOSE) {
            tokenizer->advance(1);
            return p_pattern;
        }
        if (_at_ignore_rest()) {
            p_pattern->array.push_back(_new_ignore_rest());
            if (!_close_after_ignore_rest(Tk::TK_CURLY_CLOSE,
                                          "'..' pattern only allowed at the end of a dictionary pattern"))
                return nullptr;
            return p_pattern;
        }
        Node* key = _parse_expression(p_pattern, p_static);
        if (key && !error_set && _check_expression_depth(key)) key = _reduce_expression(key);
        if (!key || error_set) {
            _set_error("Not a valid key in pattern");
            return nullptr;
        }
        if (key->type != Node::TYPE_CONSTANT) {
            _set_error("Not a constant expression as key");
            return nullptr;
        }
        PatternNode* value = nullptr;
        if (tokenizer->get_token() == Tk::TK_COLON) {
            tokenizer->advance(1);
            value = _parse_pattern(p_static);
            if (!value) {
                _set_error("Expected pattern in dictionary value");
                return nullptr;
            }
        }
        p_pattern->dictionary.insert(static_cast<ConstantNode*>(key), value);

        if (tokenizer->get_token() == Tk::TK_COMMA) {
            tokenizer->advance(1);
        } else if (tokenizer->get_token() == Tk::TK_CURLY_CLOSE) {
            tokenizer->advance(1);
            return p_pattern;
        } else {
            _set_error("Not a valid pattern");
            return nullptr;
        }
    }
}

OVScriptParser::PatternNode* OVScriptParser::_parse_array_pattern(PatternNode* p_pattern, bool p_static) {
    tokenizer->advance(1);
    p_pattern->pt_type = PatternNode::PT_ARRAY;
    while (true) {
        if (tokenizer->get_token() == Tk::TK_BRACKET_CLOSE) {
            tokenizer->advance(1);
            return p_pattern;
        }
        if (_at_ignore_rest()) {
            p_pattern->array.push_back(_new_ignore_rest());
            if (!_close_after_ignore_rest(Tk::TK_BRACKET_CLOSE,
                                          "'..' pattern only allowed at the end of an array pattern"))
                return nullptr;
            return p_pattern;
        }
        PatternNode* element = _parse_pattern(p_static);
        if (!element) return nullptr;
        p_pattern->array.push_back(element);
        if (tokenizer->get_token() == Tk::TK_COMMA) {
            tokenizer->advance(1);
        } else if (tokenizer->get_token() == Tk::TK_BRACKET_CLOSE) {
            tokenizer->advance(1);
            return p_pattern;
        } else {
            _set_error("Not a valid pattern");
            return nullptr;
        }
    }
}

OVScriptParser::PatternNode* OVScriptParser::_parse_bind_pattern(PatternNode* p_pattern) {
    tokenizer->advance(1);
    if (!tokenizer->is_token_literal()) {
        _set_error("Expected identifier for binding variable name.");
        return nullptr;
    }
    p_pattern->pt_type = PatternNode::PT_BIND;
    p_pattern->bind = tokenizer->get_token_literal();
    for (BlockNode* b = current_block; b; b = b->parent_block) {
        if (b->variables.has(p_pattern->bind)) {
            _set_error("Binding name of '" + String(p_pattern->bind) + "' is already declared in this scope.");
            return nullptr;
        }
    }
    LocalVarNode* var = alloc_node<LocalVarNode>();
    var->name = p_pattern->bind;
    current_block->variables.insert(var->name, var);
    tokenizer->advance(1);
    return p_pattern;
}

OVScriptParser::PatternNode* OVScriptParser::_parse_constant_pattern(PatternNode* p_pattern, bool p_static) {
    Node* value = _parse_expression(p_pattern, p_static);
    if (value && !error_set && _check_expression_depth(value)) value = _reduce_expression(value);
    if (!value || error_set) {
        _set_error("Expect constant expression or variables in a pattern");
        return nullptr;
    }
    if (value->type == Node::TYPE_OPERATOR) {
        const Node* base = value;
        while (base->type == Node::TYPE_OPERATOR) {
            const OperatorNode* op = static_cast<const OperatorNode*>(base);
            if (op->op != OperatorNode::OP_INDEX_NAMED || op->arguments.empty()) {
                _set_error("Invalid operator in pattern. Only index (`A.B`) is allowed");
                return nullptr;
            }
            base = op->arguments[0];
        }
        if (base->type != Node::TYPE_IDENTIFIER) {
            _set_error("Only constant expression or variables allowed in a pattern");
            return nullptr;
        }
    } else if (value->type != Node::TYPE_IDENTIFIER && value->type != Node::TYPE_CONSTANT) {
        _set_error("Only constant expressions or variables allowed in a pattern");
        return nullptr;
    }
    p_pattern->pt_type = PatternNode::PT_CONSTANT;
    p_pattern->constant = value;
    return p_pattern;
}

OVScriptParser::PatternNode* OVScriptParser::_parse_pattern(bool p_static) {
    PatternNode* pattern = alloc_node<PatternNode>();
    if (error_set || tokenizer->get_token() == Tk::TK_EOF) return nullptr;
    if (!_enter_nesting()) return nullptr;
    PatternNode* result = nullptr;
    switch (tokenizer->get_token()) {
        case Tk::TK_CURLY_OPEN:
            result = _parse_dictionary_pattern(pattern, p_static);
            break;
        case Tk::TK_BRACKET_OPEN:
            result = _parse_array_pattern(pattern, p_static);
            break;
        case Tk::TK_VAR:
            result = _parse_bind_pattern(pattern);
            break;
        case Tk::TK_WILDCARD:
            tokenizer->advance(1);
            pattern->pt_type = PatternNode::PT_WILDCARD;
            result = pattern;
            break;
        default:
            result = _parse_constant_pattern(pattern, p_static);
            break;
    }
    nesting--;
    return result;
}

// --- Rewriting a match into conditions ------------------------------------------

namespace {

OVScriptParser::DataType match_bool_type() {
    OVScriptParser::DataType t;
    t.has_type = true;
    t.is_constant = true;
    t.kind = OVScriptParser::DataType::BUILTIN;
    t.builtin_type = Variant::BOOL;
    return t;
}

} // namespace

OVScriptParser::OperatorNode* OVScriptParser::_match_op(OperatorNode::Operator p_op, Node* p_a, Node* p_b,
                                                         Node* p_c) {
    OperatorNode* op = alloc_node<OperatorNode>();
    op->op = p_op;
    op->arguments.push_back(p_a);
    if (p_b) op->arguments.push_back(p_b);
    if (p_c) op->arguments.push_back(p_c);
    return op;
}

OVScriptParser::IdentifierNode* OVScriptParser::_match_identifier(const char* p_name) {
    IdentifierNode* id = alloc_node<IdentifierNode>();
    id->name = p_name;
    return id;
}

OVScriptParser::Node* OVScriptParser::_match_typeof_test(Node* p_value, const char* p_type_constant) {
    BuiltInFunctionNode* typeof_node = alloc_node<BuiltInFunctionNode>();
    typeof_node->function = OVScriptFunctions::TYPE_OF;
    return _match_op(OperatorNode::OP_EQUAL, _match_op(OperatorNode::OP_CALL, typeof_node, p_value),
                     _match_identifier(p_type_constant));
}

// The test of a container pattern: typeof(V) == TYPE_x when V's type is not
// known, nothing when it is the right built-in type, an error otherwise.
bool OVScriptParser::_match_container_type(PatternNode* p_pattern, Node* p_value, Variant::Type p_type,
                                           Node*& r_test) {
    const DataType t = p_value->get_datatype();
    r_test = nullptr;
    if (!t.has_type) {
        r_test = _match_typeof_test(p_value, p_type == Variant::ARRAY ? "TYPE_ARRAY" : "TYPE_DICTIONARY");
        return true;
    }
    if (t.kind == DataType::BUILTIN && t.builtin_type == p_type) return true;
    _set_error(p_type == Variant::ARRAY ? "Cannot match an array pattern with a non-array expression."
                                        : "Cannot match an dictionary pattern with a non-dictionary expression.",
               p_pattern->line);
    return false;
}

OVScriptParser::Node* OVScriptParser::_match_and(Node* p_a, Node* p_b) {
    if (!p_a) return p_b;
    return _match_op(OperatorNode::OP_AND, p_a, p_b);
}

void OVScriptParser::_generate_pattern(PatternNode* p_pattern, Node* p_value, Node*& r_result,
                                       Map<StringName, Node*>& r_bindings) {
    switch (p_pattern->pt_type) {
        case PatternNode::PT_CONSTANT: {
            const DataType p = _reduce_node_type(p_pattern->constant);
            const DataType t = p_value->get_datatype();
            if (error_set) return;
            Node* type_test = nullptr;
            if (!p.has_type || !t.has_type) {
                BuiltInFunctionNode* typeof_node = alloc_node<BuiltInFunctionNode>();
                typeof_node->function = OVScriptFunctions::TYPE_OF;
                type_test = _match_op(OperatorNode::OP_EQUAL, _match_op(OperatorNode::OP_CALL, typeof_node, p_value),
                                      _match_op(OperatorNode::OP_CALL, typeof_node, p_pattern->constant));
            } else if (!_is_type_compatible(t, p) && !_is_type_compatible(p, t)) {
                _set_error("The pattern type (" + p.to_string() +
                               ") isn't compatible with the type of the value to match (" + t.to_string() + ").",
                           p_pattern->line);
                return;
            }
            r_result = _match_and(type_test, _match_op(OperatorNode::OP_EQUAL, p_pattern->constant, p_value));
        } break;
        case PatternNode::PT_BIND:
            r_bindings[p_pattern->bind] = p_value;
            r_result = _make_constant(true);
            break;
        case PatternNode::PT_IGNORE_REST:
        case PatternNode::PT_WILDCARD:
            r_result = _make_constant(true);
            break;
        case PatternNode::PT_ARRAY: {
            Node* type_test;
            if (!_match_container_type(p_pattern, p_value, Variant::ARRAY, type_test)) return;
            const int count = p_pattern->array.size();
            const bool open = count > 0 && p_pattern->array[count - 1]->pt_type == PatternNode::PT_IGNORE_REST;
            Node* size = _match_op(OperatorNode::OP_CALL, p_value, _match_identifier("size"));
            Node* size_test = _match_op(open ? OperatorNode::OP_GREATER_EQUAL : OperatorNode::OP_EQUAL, size,
                                        _make_constant(int64_t(open ? count - 1 : count)));
            Node* result = _match_and(type_test, size_test);
            for (int i = 0; i < count; i++) {
                Node* element = _match_op(OperatorNode::OP_INDEX, p_value, _make_constant(int64_t(i)));
                Node* condition = nullptr;
                _generate_pattern(p_pattern->array[i], element, condition, r_bindings);
                if (!condition) return;
                result = _match_and(result, condition);
            }
            r_result = result;
        } break;
        case PatternNode::PT_DICTIONARY: {
            Node* type_test;
            if (!_match_container_type(p_pattern, p_value, Variant::DICTIONARY, type_test)) return;
            const bool open = !p_pattern->array.empty();
            Node* size = _match_op(OperatorNode::OP_CALL, p_value, _match_identifier("size"));
            Node* size_test = _match_op(open ? OperatorNode::OP_GREATER_EQUAL : OperatorNode::OP_EQUAL, size,
                                        _make_constant(int64_t(p_pattern->dictionary.size())));
            Node* result = _match_and(type_test, size_test);
            for (Map<ConstantNode*, PatternNode*>::Element* e = p_pattern->dictionary.front(); e; e = e->next()) {
                Node* entry = _match_op(OperatorNode::OP_CALL, p_value, _match_identifier("has"), e->key());
                if (e->value()) {
                    Node* item = _match_op(OperatorNode::OP_INDEX, p_value, e->key());
                    Node* condition = nullptr;
                    _generate_pattern(e->value(), item, condition, r_bindings);
                    if (!condition) return;
                    entry = _match_and(entry, condition);
                }
                result = _match_and(result, entry);
            }
            r_result = result;
        } break;
    }
}

bool OVScriptParser::_bind_pattern_variables(PatternBranchNode* p_branch, const Map<StringName, Node*>& p_bindings) {
    BlockNode* body = p_branch->body;
    for (const Map<StringName, Node*>::Element* e = p_bindings.front(); e; e = e->next()) {
        Map<StringName, LocalVarNode*>::Element* v = body->variables.find(e->key());
        if (!v) {
            _set_error("Parser bug: missing pattern bind variable.", p_branch->line);
            ERR_FAIL_V(false);
        }
        LocalVarNode* var = v->value();
        var->assign = e->value();
        var->datatype = e->value()->get_datatype();
        var->assignments++;
        IdentifierNode* id = alloc_node<IdentifierNode>();
        id->name = e->key();
        id->datatype = var->datatype;
        id->declared_block = body;
        OperatorNode* assign = _match_op(OperatorNode::OP_ASSIGN, id, e->value());
        var->assign_op = assign;
        body->statements.insert(0, assign);
        body->statements.insert(0, var);
    }
    return true;
}

void OVScriptParser::_transform_match_statment(MatchNode* p_match) {
    IdentifierNode* value = _match_identifier("#match_value");
    value->line = p_match->line;
    value->datatype = _reduce_node_type(p_match->val_to_match);
    if (error_set) return;

    for (int i = 0; i < p_match->branches.size(); i++) {
        PatternBranchNode* branch = p_match->branches[i];
        Node* condition = nullptr;
        Map<StringName, Node*> bindings;
        for (int j = 0; j < branch->patterns.size(); j++) {
            Node* pattern_condition = nullptr;
            Map<StringName, Node*> pattern_bindings;
            _generate_pattern(branch->patterns[j], value, pattern_condition, pattern_bindings);
            if (!pattern_condition) return;
            if (!bindings.empty() && !pattern_bindings.empty()) {
                _set_error("Multipatterns can't contain bindings");
                return;
            }
            for (Map<StringName, Node*>::Element* e = pattern_bindings.front(); e; e = e->next())
                bindings[e->key()] = e->value();
            pattern_condition->set_datatype(match_bool_type());
            condition = condition ? _match_op(OperatorNode::OP_OR, condition, pattern_condition) : pattern_condition;
        }
        if (!_bind_pattern_variables(branch, bindings)) return;
        MatchNode::CompiledPatternBranch compiled;
        compiled.compiled_pattern = condition;
        compiled.body = branch->body;
        p_match->compiled_pattern_branches.push_back(compiled);
    }
}
