// Expressions: operands, postfix chains, casts and the operators between
// them are read left to right into a flat list, which is then reduced by
// priority into operator nodes.

#include <limits>

#include "core/class_db.h"
#include "core/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/os/file_access.h"
#include "core/math/math_defs.h"
#include "core/resource.h"
#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

namespace {

// A flat expression with more entries than this is refused: its reduction
// scans the whole list once per operator, and no real expression comes near.
constexpr int EXPRESSION_MAX_FLAT_ENTRIES = 8192;

struct ExpressionOperatorInfo {
    int priority = 0;
    bool unary = false;
    bool ternary = false; // OP_TERNARY_IF: the rightmost of equal priority wins
    bool valid = true;
};

ExpressionOperatorInfo expression_operator_info(OVScriptParser::OperatorNode::Operator p_op) {
    using Op = OVScriptParser::OperatorNode;
    ExpressionOperatorInfo info;
    switch (p_op) {
        case Op::OP_IS:
        case Op::OP_IS_BUILTIN: info.priority = -1; break;
        case Op::OP_BIT_NEGATE: info.priority = 0; info.unary = true; break;
        case Op::OP_NEGATE:
        case Op::OP_POSITIVE: info.priority = 1; info.unary = true; break;
        case Op::OP_MULTIPLY:
        case Op::OP_DIVIDE:
        case Op::OP_MODULE: info.priority = 2; break;
        case Op::OP_ADD:
        case Op::OP_SUBTRACT: info.priority = 3; break;
        case Op::OP_SHIFT_LEFT:
        case Op::OP_SHIFT_RIGHT: info.priority = 4; break;
        case Op::OP_BIT_AND: info.priority = 5; break;
        case Op::OP_BIT_XOR: info.priority = 6; break;
        case Op::OP_BIT_OR: info.priority = 7; break;
        case Op::OP_LESS:
        case Op::OP_LESS_EQUAL:
        case Op::OP_GREATER:
        case Op::OP_GREATER_EQUAL:
        case Op::OP_EQUAL:
        case Op::OP_NOT_EQUAL: info.priority = 8; break;
        case Op::OP_IN: info.priority = 10; break;
        case Op::OP_NOT: info.priority = 11; info.unary = true; break;
        case Op::OP_AND: info.priority = 12; break;
        case Op::OP_OR: info.priority = 13; break;
        case Op::OP_TERNARY_IF: info.priority = 14; info.ternary = true; break;
        case Op::OP_ASSIGN:
        case Op::OP_ASSIGN_ADD:
        case Op::OP_ASSIGN_SUBTRACT:
        case Op::OP_ASSIGN_MULTIPLY:
        case Op::OP_ASSIGN_DIVIDE:
        case Op::OP_ASSIGN_MODULE:
        case Op::OP_ASSIGN_SHIFT_LEFT:
        case Op::OP_ASSIGN_SHIFT_RIGHT:
        case Op::OP_ASSIGN_BIT_AND:
        case Op::OP_ASSIGN_BIT_OR:
        case Op::OP_ASSIGN_BIT_XOR: info.priority = 15; break;
        default: info.valid = false; break;
    }
    return info;
}

// The operator a token makes after an operand; false when the token ends
// the expression.
bool expression_binary_operator(Tk::Token p_token, OVScriptParser::OperatorNode::Operator& r_op) {
    using Op = OVScriptParser::OperatorNode;
    switch (p_token) {
        case Tk::TK_IN: r_op = Op::OP_IN; return true;
        case Tk::TK_EQUAL: r_op = Op::OP_EQUAL; return true;
        case Tk::TK_NOT_EQUAL: r_op = Op::OP_NOT_EQUAL; return true;
        case Tk::TK_LESS: r_op = Op::OP_LESS; return true;
        case Tk::TK_LESS_EQUAL: r_op = Op::OP_LESS_EQUAL; return true;
        case Tk::TK_GREATER: r_op = Op::OP_GREATER; return true;
        case Tk::TK_GREATER_EQUAL: r_op = Op::OP_GREATER_EQUAL; return true;
        case Tk::TK_AND: r_op = Op::OP_AND; return true;
        case Tk::TK_OR: r_op = Op::OP_OR; return true;
        case Tk::TK_ADD: r_op = Op::OP_ADD; return true;
        case Tk::TK_SUB: r_op = Op::OP_SUBTRACT; return true;
        case Tk::TK_MUL: r_op = Op::OP_MULTIPLY; return true;
        case Tk::TK_DIV: r_op = Op::OP_DIVIDE; return true;
        case Tk::TK_MOD: r_op = Op::OP_MODULE; return true;
        case Tk::TK_SHIFT_LEFT: r_op = Op::OP_SHIFT_LEFT; return true;
        case Tk::TK_SHIFT_RIGHT: r_op = Op::OP_SHIFT_RIGHT; return true;
        case Tk::TK_ASSIGN: r_op = Op::OP_ASSIGN; return true;
        case Tk::TK_ASSIGN_ADD: r_op = Op::OP_ASSIGN_ADD; return true;
        case Tk::TK_ASSIGN_SUB: r_op = Op::OP_ASSIGN_SUBTRACT; return true;
        case Tk::TK_ASSIGN_MUL: r_op = Op::OP_ASSIGN_MULTIPLY; return true;
        case Tk::TK_ASSIGN_DIV: r_op = Op::OP_ASSIGN_DIVIDE; return true;
        case Tk::TK_ASSIGN_MOD: r_op = Op::OP_ASSIGN_MODULE; return true;
        case Tk::TK_ASSIGN_SHIFT_LEFT: r_op = Op::OP_ASSIGN_SHIFT_LEFT; return true;
        case Tk::TK_ASSIGN_SHIFT_RIGHT: r_op = Op::OP_ASSIGN_SHIFT_RIGHT; return true;
        case Tk::TK_ASSIGN_BIT_AND: r_op = Op::OP_ASSIGN_BIT_AND; return true;
        case Tk::TK_ASSIGN_BIT_OR: r_op = Op::OP_ASSIGN_BIT_OR; return true;
        case Tk::TK_ASSIGN_BIT_XOR: r_op = Op::OP_ASSIGN_BIT_XOR; return true;
        case Tk::TK_BIT_AND: r_op = Op::OP_BIT_AND; return true;
        case Tk::TK_BIT_OR: r_op = Op::OP_BIT_OR; return true;
        case Tk::TK_BIT_XOR: r_op = Op::OP_BIT_XOR; return true;
        case Tk::TK_IS: r_op = Op::OP_IS; return true;
        case Tk::TK_IF: r_op = Op::OP_TERNARY_IF; return true;
        case Tk::TK_ELSE: r_op = Op::OP_TERNARY_ELSE; return true;
        default: return false;
    }
}

bool expression_is_assignment(OVScriptParser::OperatorNode::Operator p_op) {
    return p_op >= OVScriptParser::OperatorNode::OP_ASSIGN && p_op <= OVScriptParser::OperatorNode::OP_ASSIGN_BIT_XOR;
}

} // namespace

// --- Completion helpers --------------------------------------------------------

bool OVScriptParser::_get_completable_identifier(CompletionType p_type, StringName& r_identifier) {
    r_identifier = StringName();
    if (tokenizer->is_token_literal()) {
        r_identifier = tokenizer->get_token_literal();
        tokenizer->advance(1);
    }
    if (tokenizer->get_token() != Tk::TK_CURSOR) return false;

    completion_cursor = r_identifier;
    _record_completion(p_type);
    completion_ident_is_call = false;
    tokenizer->advance(1);
    if (tokenizer->is_token_literal()) {
        // The text on both sides of the cursor is one name.
        r_identifier = String(r_identifier) + String(tokenizer->get_token_literal());
        tokenizer->advance(1);
    }
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_OPEN) completion_ident_is_call = true;
    return true;
}

void OVScriptParser::_make_completable_call(int p_arg) {
    completion_cursor = StringName();
    completion_argument_index = p_arg;
    _record_completion(COMPLETION_CALL_ARGUMENTS);
    tokenizer->advance(1);
}

bool OVScriptParser::_parse_arguments(Node* p_parent, Vector<Node*>& p_args, bool p_static, bool,
                                      bool p_parsing_constant) {
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
        tokenizer->advance(1);
        return true;
    }
    parenthesis++;
    int argidx = 0;
    while (true) {
        if (tokenizer->get_token() == Tk::TK_CURSOR) {
            completion_cursor = StringName();
            completion_node = p_parent;
            completion_argument_index = argidx;
            _record_completion(COMPLETION_CALL_ARGUMENTS);
            tokenizer->advance(1);
        } else if (tokenizer->get_token() == Tk::TK_CONSTANT &&
                   tokenizer->get_token_constant().get_type() == Variant::STRING &&
                   tokenizer->get_token(1) == Tk::TK_CURSOR) {
            completion_cursor = StringName();
            completion_node = p_parent;
            completion_argument_index = argidx;
            _record_completion(COMPLETION_CALL_ARGUMENTS);
            tokenizer->advance(2);
            return false;
        }

        Node* arg = _parse_expression(p_parent, p_static, false, p_parsing_constant);
        if (!arg) return false;
        p_args.push_back(arg);

        if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
            tokenizer->advance(1);
            break;
        }
        if (tokenizer->get_token() == Tk::TK_COMMA) {
            if (tokenizer->get_token(1) == Tk::TK_PARENTHESIS_CLOSE) {
                _set_error("Expression expected");
                return false;
            }
            tokenizer->advance(1);
            argidx++;
        } else {
            _set_error("Expected ',' or ')'");
            return false;
        }
    }
    parenthesis--;
    return true;
}

// --- Operands ------------------------------------------------------------------

OVScriptParser::Node* OVScriptParser::_parse_dollar_path() {
    const int line = tokenizer->get_token_line();
    tokenizer->advance(1);
    String path;
    bool need_name = true;
    while (true) {
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_DIV) {
            if (need_name) break;
            path += "/";
            need_name = true;
            tokenizer->advance(1);
        } else if (t == Tk::TK_CURSOR) {
            completion_cursor = path;
            completion_argument_index = 0;
            _record_completion(COMPLETION_GET_NODE);
            tokenizer->advance(1);
        } else if (t == Tk::TK_CONSTANT && need_name) {
            if (tokenizer->get_token_constant().get_type() != Variant::STRING) {
                _set_error("Expected string constant or identifier after '$' or '/'.");
                return nullptr;
            }
            path += String(tokenizer->get_token_constant());
            need_name = false;
            tokenizer->advance(1);
        } else if (need_name && tokenizer->is_token_literal()) {
            path += String(tokenizer->get_token_literal());
            need_name = false;
            tokenizer->advance(1);
        } else {
            break;
        }
    }
    if (path.empty()) {
        _set_error("Path expected after $.");
        return nullptr;
    }
    OperatorNode* op = alloc_node<OperatorNode>();
    op->op = OperatorNode::OP_CALL;
    op->line = line;
    SelfNode* self = alloc_node<SelfNode>();
    self->line = line;
    IdentifierNode* get_node = alloc_node<IdentifierNode>();
    get_node->name = "get_node";
    get_node->line = line;
    ConstantNode* path_node = alloc_node<ConstantNode>();
    path_node->value = NodePath(path);
    path_node->datatype = _type_from_variant(path_node->value);
    path_node->line = line;
    op->arguments.push_back(self);
    op->arguments.push_back(get_node);
    op->arguments.push_back(path_node);
    return op;
}

OVScriptParser::Node* OVScriptParser::_parse_preload(Node* p_parent, bool p_static) {
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_OPEN) {
        _set_error("Expected '(' after 'preload'");
        return nullptr;
    }
    tokenizer->advance(1);
    if (tokenizer->get_token() == Tk::TK_CURSOR) {
        completion_cursor = StringName();
        completion_node = p_parent;
        completion_argument_index = 0;
        _record_completion(COMPLETION_PRELOAD);
        tokenizer->advance(1);
    }

    parenthesis++;
    Node* subexpr = _parse_and_reduce_expression(p_parent, p_static);
    parenthesis--;

    const ConstantNode* path_constant = nullptr;
    if (subexpr && subexpr->type == Node::TYPE_CONSTANT) {
        path_constant = static_cast<const ConstantNode*>(subexpr);
    } else if (subexpr && subexpr->type == Node::TYPE_IDENTIFIER) {
        const StringName& name = static_cast<const IdentifierNode*>(subexpr)->name;
        const Map<StringName, ClassNode::Constant>::Element* e = current_class->constant_expressions.find(name);
        if (e && e->value().expression && e->value().expression->type == Node::TYPE_CONSTANT)
            path_constant = static_cast<const ConstantNode*>(e->value().expression);
    }
    if (!path_constant || path_constant->value.get_type() != Variant::STRING) {
        _set_error("expected string constant as 'preload' argument.");
        return nullptr;
    }

    String path = path_constant->value;
    if (!path.is_abs_path() && !base_path.empty()) path = base_path.plus_file(path);
    path = path.replace("///", "//").simplify_path();
    if (path == self_path) {
        _set_error("Can't preload itself (use 'get_script()').");
        return nullptr;
    }
    dependencies.push_back(path);

    Ref<Resource> res;
    if (!dependencies_only) {
        ScriptCodeCompletionCache* cache = ScriptCodeCompletionCache::get_singleton();
        if (validating) {
            if (!FileAccess::exists(path)) {
                _set_error("Can't preload resource at path: " + path);
                return nullptr;
            }
            if (cache) res = cache->lookup_cached_resource(path);
        } else if (for_completion) {
            if (cache && FileAccess::exists(path))
                res = cache->lookup_cached_resource(path);
            else if (FileAccess::exists(path))
                res = ResourceLoader::load(path);
        } else {
            res = ResourceLoader::load(path);
        }
        if (!res.is_valid()) {
            _set_error("Can't preload resource at path: " + path);
            return nullptr;
        }
    }

    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) {
        _set_error("Expected ')' after 'preload' path");
        return nullptr;
    }
    if (res.is_valid() && res->is_class("OVScript")) {
        const Script* script = Object::cast_to<Script>(res.ptr());
        if (script && !script->is_valid()) {
            _set_error("Couldn't fully preload the script, possible cyclic reference or compilation error. Use "
                       "\"load()\" instead if a cyclic reference is intended.");
            return nullptr;
        }
    }
    tokenizer->advance(1);

    ConstantNode* constant = alloc_node<ConstantNode>();
    constant->value = res;
    constant->datatype = _type_from_variant(constant->value);
    return constant;
}

OVScriptParser::Node* OVScriptParser::_parse_yield(Node* p_parent, bool p_static) {
    if (!current_function) {
        _set_error("\"yield()\" can only be used inside function blocks.");
        return nullptr;
    }
    current_function->has_yield = true;
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_OPEN) {
        _set_error("Expected \"(\" after \"yield\".");
        return nullptr;
    }
    tokenizer->advance(1);

    OperatorNode* yield = alloc_node<OperatorNode>();
    yield->op = OperatorNode::OP_YIELD;
    while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);

    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
        tokenizer->advance(1);
        return yield;
    }

    parenthesis++;
    Node* object = _parse_and_reduce_expression(p_parent, p_static);
    if (!object) return nullptr;
    yield->arguments.push_back(object);
    if (tokenizer->get_token() != Tk::TK_COMMA) {
        _set_error("Expected \",\" after the first argument of \"yield\".");
        return nullptr;
    }
    tokenizer->advance(1);
    if (tokenizer->get_token() == Tk::TK_CURSOR) {
        completion_cursor = StringName();
        completion_node = object;
        completion_argument_index = 0;
        _record_completion(COMPLETION_YIELD);
        tokenizer->advance(1);
    }
    Node* signal = _parse_and_reduce_expression(p_parent, p_static);
    if (!signal) return nullptr;
    yield->arguments.push_back(signal);
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) {
        _set_error("Expected \")\" after the second argument of \"yield\".");
        return nullptr;
    }
    parenthesis--;
    tokenizer->advance(1);
    return yield;
}

OVScriptParser::Node* OVScriptParser::_parse_builtin_type_member(bool p_static, bool p_parsing_constant) {
    const Variant::Type bi_type = tokenizer->get_token_type();
    tokenizer->advance(2);
    StringName identifier;
    if (_get_completable_identifier(COMPLETION_BUILT_IN_TYPE_CONSTANT, identifier))
        completion_built_in_constant = bi_type;
    if (identifier == StringName()) {
        _set_error("Built-in type constant or static function expected after \".\".");
        return nullptr;
    }

    if (Variant::has_constant(bi_type, identifier)) {
        ConstantNode* cn = alloc_node<ConstantNode>();
        cn->value = Variant::get_constant_value(bi_type, identifier);
        cn->datatype = _type_from_variant(cn->value);
        return cn;
    }
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_OPEN && Variant::is_method_const(bi_type, identifier) &&
        Variant::get_method_return_type(bi_type, identifier) == bi_type) {
        tokenizer->advance(1);
        // A static method of the type: a call on its default value.
        OperatorNode* construct = alloc_node<OperatorNode>();
        construct->op = OperatorNode::OP_CALL;
        TypeNode* tn = alloc_node<TypeNode>();
        tn->vtype = bi_type;
        construct->arguments.push_back(tn);

        OperatorNode* op = alloc_node<OperatorNode>();
        op->op = OperatorNode::OP_CALL;
        op->arguments.push_back(construct);
        IdentifierNode* id = alloc_node<IdentifierNode>();
        id->name = identifier;
        op->arguments.push_back(id);
        if (!_parse_arguments(op, op->arguments, p_static, true, p_parsing_constant)) return nullptr;
        return op;
    }
    if (bi_type == Variant::OBJECT) {
        bool valid = false;
        const int value = ClassDB::get_integer_constant("Object", identifier, &valid);
        if (valid) {
            ConstantNode* cn = alloc_node<ConstantNode>();
            cn->value = value;
            cn->datatype = _type_from_variant(cn->value);
            return cn;
        }
    }
    _set_error("Static constant  '" + String(identifier) + "' not present in built-in type " +
               Variant::get_type_name(bi_type) + ".");
    return nullptr;
}

OVScriptParser::Node* OVScriptParser::_parse_call_operand(bool p_static, bool p_parsing_constant) {
    OperatorNode* op = alloc_node<OperatorNode>();
    op->op = OperatorNode::OP_CALL;
    Node* result = op;
    bool empty_literal = false;

    if (tokenizer->get_token() == Tk::TK_BUILT_IN_TYPE) {
        const Variant::Type vtype = tokenizer->get_token_type();
        if (!p_parsing_constant && (vtype == Variant::ARRAY || vtype == Variant::DICTIONARY) &&
            tokenizer->get_token(2) == Tk::TK_PARENTHESIS_CLOSE) {
            // Array() and Dictionary() make a fresh empty literal.
            result = vtype == Variant::ARRAY ? static_cast<Node*>(alloc_node<ArrayNode>())
                                             : static_cast<Node*>(alloc_node<DictionaryNode>());
            tokenizer->advance(3);
            empty_literal = true;
        } else {
            TypeNode* tn = alloc_node<TypeNode>();
            tn->vtype = vtype;
            op->arguments.push_back(tn);
            tokenizer->advance(2);
        }
    } else if (tokenizer->get_token() == Tk::TK_BUILT_IN_FUNC) {
        BuiltInFunctionNode* bn = alloc_node<BuiltInFunctionNode>();
        bn->function = tokenizer->get_token_built_in_func();
        op->arguments.push_back(bn);
        tokenizer->advance(2);
    } else {
        SelfNode* self = alloc_node<SelfNode>();
        op->arguments.push_back(self);
        StringName identifier;
        _get_completable_identifier(COMPLETION_FUNCTION, identifier);
        IdentifierNode* id = alloc_node<IdentifierNode>();
        id->name = identifier;
        op->arguments.push_back(id);
        tokenizer->advance(1);
    }

    if (tokenizer->get_token() == Tk::TK_CURSOR) {
        _make_completable_call(0);
        completion_node = op;
    }
    if (!empty_literal && !_parse_arguments(op, op->arguments, p_static, true, p_parsing_constant)) return nullptr;
    return result;
}

OVScriptParser::Node* OVScriptParser::_parse_name_operand(bool p_parsing_constant) {
    const int line = tokenizer->get_token_line();
    StringName identifier;
    _get_completable_identifier(COMPLETION_IDENTIFIER, identifier);

    auto plain = [&](BlockNode* p_declared) {
        IdentifierNode* id = alloc_node<IdentifierNode>();
        id->name = identifier;
        id->declared_block = p_declared;
        id->line = line;
        return id;
    };

    for (BlockNode* b = current_block; b; b = b->parent_block) {
        if (b->variables.has(identifier)) return plain(b);
    }
    if (!p_parsing_constant) return plain(nullptr);

    if (current_class) {
        const Map<StringName, ClassNode::Constant>::Element* e = current_class->constant_expressions.find(identifier);
        if (e) return e->value().expression;
    }
    if (dependencies_only) return plain(nullptr);

    if (ScriptServer::is_global_class(identifier)) {
        Ref<Resource> res = ResourceLoader::load(ScriptServer::get_global_class_path(identifier));
        const Script* script = Object::cast_to<Script>(res.ptr());
        if (script && script->is_valid()) {
            ConstantNode* cn = alloc_node<ConstantNode>();
            cn->value = res;
            cn->datatype = _type_from_variant(cn->value);
            cn->line = line;
            return cn;
        }
    }
    return plain(nullptr);
}

OVScriptParser::Node* OVScriptParser::_parse_array_literal(Node*, bool p_static, bool p_allow_assign,
                                                           bool p_parsing_constant) {
    tokenizer->advance(1);
    ArrayNode* arr = alloc_node<ArrayNode>();
    bool expecting_comma = false;
    while (true) {
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_EOF) {
            _set_error("Unterminated array");
            return nullptr;
        } else if (t == Tk::TK_BRACKET_CLOSE) {
            tokenizer->advance(1);
            break;
        } else if (t == Tk::TK_NEWLINE) {
            tokenizer->advance(1);
        } else if (t == Tk::TK_COMMA) {
            if (!expecting_comma) {
                _set_error("expression or ']' expected");
                return nullptr;
            }
            expecting_comma = false;
            tokenizer->advance(1);
        } else {
            if (expecting_comma) {
                _set_error("',' or ']' expected");
                return nullptr;
            }
            Node* n = _parse_expression(arr, p_static, p_allow_assign, p_parsing_constant);
            if (!n) return nullptr;
            arr->elements.push_back(n);
            expecting_comma = true;
        }
    }
    return arr;
}

OVScriptParser::Node* OVScriptParser::_parse_dictionary_literal(Node*, bool p_static, bool p_allow_assign,
                                                                bool p_parsing_constant) {
    enum DictExpect { DICT_EXPECT_KEY, DICT_EXPECT_COLON, DICT_EXPECT_VALUE, DICT_EXPECT_COMMA };
    tokenizer->advance(1);
    DictionaryNode* dict = alloc_node<DictionaryNode>();
    DictExpect expecting = DICT_EXPECT_KEY;
    Node* key = nullptr;
    Set<Variant> keys;

    auto read_value = [&]() -> bool {
        Node* value = _parse_expression(dict, p_static, p_allow_assign, p_parsing_constant);
        if (!value) return false;
        if (key->type == Node::TYPE_CONSTANT) {
            const Variant& k = static_cast<ConstantNode*>(key)->value;
            if (keys.has(k)) {
                _set_error("Duplicate key found in Dictionary literal");
                return false;
            }
            keys.insert(k);
        }
        DictionaryNode::Pair pair;
        pair.key = key;
        pair.value = value;
        dict->elements.push_back(pair);
        expecting = DICT_EXPECT_COMMA;
        return true;
    };

    while (true) {
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_EOF) {
            _set_error("Unterminated dictionary");
            return nullptr;
        }
        if (t == Tk::TK_NEWLINE) {
            tokenizer->advance(1);
            continue;
        }
        if (t == Tk::TK_CURLY_CLOSE) {
            if (expecting == DICT_EXPECT_COLON) {
                _set_error("':' expected");
                return nullptr;
            }
            if (expecting == DICT_EXPECT_VALUE) {
                _set_error("value expected");
                return nullptr;
            }
            tokenizer->advance(1);
            break;
        }
        if (t == Tk::TK_COMMA) {
            if (expecting == DICT_EXPECT_KEY) {
                _set_error("key or '}' expected");
                return nullptr;
            }
            if (expecting == DICT_EXPECT_VALUE) {
                _set_error("value expected");
                return nullptr;
            }
            if (expecting == DICT_EXPECT_COLON) {
                _set_error("':' expected");
                return nullptr;
            }
            expecting = DICT_EXPECT_KEY;
            tokenizer->advance(1);
            continue;
        }
        if (t == Tk::TK_COLON) {
            if (expecting == DICT_EXPECT_KEY) {
                _set_error("key or '}' expected");
                return nullptr;
            }
            if (expecting == DICT_EXPECT_VALUE) {
                _set_error("value expected");
                return nullptr;
            }
            if (expecting == DICT_EXPECT_COMMA) {
                _set_error("',' or '}' expected");
                return nullptr;
            }
            expecting = DICT_EXPECT_VALUE;
            tokenizer->advance(1);
            continue;
        }
        if (expecting == DICT_EXPECT_COMMA) {
            _set_error("',' or '}' expected");
            return nullptr;
        }
        if (expecting == DICT_EXPECT_COLON) {
            _set_error("':' expected");
            return nullptr;
        }
        if (expecting == DICT_EXPECT_KEY) {
            if (tokenizer->is_token_literal() && tokenizer->get_token(1) == Tk::TK_ASSIGN) {
                // name = value: the name is a string key.
                ConstantNode* cn = alloc_node<ConstantNode>();
                cn->value = String(tokenizer->get_token_literal());
                cn->datatype = _type_from_variant(cn->value);
                key = cn;
                tokenizer->advance(2);
                if (!read_value()) return nullptr;
            } else {
                key = _parse_expression(dict, p_static, p_allow_assign, p_parsing_constant);
                if (!key) return nullptr;
                expecting = DICT_EXPECT_COLON;
            }
        } else if (!read_value()) {
            return nullptr;
        }
    }
    return dict;
}

// --- Postfix chains and the flat list -----------------------------------------------

OVScriptParser::Node* OVScriptParser::_parse_postfix(Node* p_operand, bool p_static, bool p_allow_assign,
                                                     bool p_parsing_constant) {
    Node* expr = p_operand;
    while (true) {
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_PERIOD) {
            if (!tokenizer->is_token_literal(1) && tokenizer->get_token(1) != Tk::TK_CURSOR) {
                _set_error("Expected identifier as member");
                return nullptr;
            }
            if (tokenizer->get_token(2) == Tk::TK_PARENTHESIS_OPEN) {
                OperatorNode* op = alloc_node<OperatorNode>();
                op->op = OperatorNode::OP_CALL;
                tokenizer->advance(1);
                StringName identifier;
                if (_get_completable_identifier(COMPLETION_METHOD, identifier)) completion_node = op;
                op->arguments.push_back(expr);
                IdentifierNode* id = alloc_node<IdentifierNode>();
                id->name = identifier;
                op->arguments.push_back(id);
                tokenizer->advance(1);
                if (tokenizer->get_token() == Tk::TK_CURSOR) {
                    _make_completable_call(0);
                    completion_node = op;
                }
                if (!_parse_arguments(op, op->arguments, p_static, true, p_parsing_constant)) return nullptr;
                expr = op;
            } else {
                OperatorNode* op = alloc_node<OperatorNode>();
                op->op = OperatorNode::OP_INDEX_NAMED;
                tokenizer->advance(1);
                StringName identifier;
                if (_get_completable_identifier(COMPLETION_INDEX, identifier)) {
                    if (identifier == StringName()) {
                        identifier = "@temp";
                        completion_cursor = identifier;
                    }
                    completion_node = op;
                }
                IdentifierNode* id = alloc_node<IdentifierNode>();
                id->name = identifier;
                op->arguments.push_back(expr);
                op->arguments.push_back(id);
                expr = op;
            }
        } else if (t == Tk::TK_BRACKET_OPEN) {
            OperatorNode* op = alloc_node<OperatorNode>();
            op->op = OperatorNode::OP_INDEX;
            tokenizer->advance(1);
            parenthesis++;
            Node* subexpr = _parse_expression(op, p_static, p_allow_assign, p_parsing_constant);
            parenthesis--;
            if (!subexpr) return nullptr;
            if (tokenizer->get_token() != Tk::TK_BRACKET_CLOSE) {
                _set_error("Expected ']'");
                return nullptr;
            }
            op->arguments.push_back(expr);
            op->arguments.push_back(subexpr);
            tokenizer->advance(1);
            expr = op;
        } else {
            return expr;
        }
    }
}

// One operand, or none when the token only adds to the list (the cursor, a
// unary operator): r_continue then says to read the next token.
OVScriptParser::Node* OVScriptParser::_parse_operand(Node* p_parent, bool p_static, bool p_allow_assign,
                                                     bool p_parsing_constant, LocalVectori<Expression>& r_expression,
                                                     bool& r_continue) {
    r_continue = false;
    int call_offset = 1;
    if (tokenizer->get_token(1) == Tk::TK_CURSOR) call_offset = tokenizer->get_token(2) == Tk::TK_IDENTIFIER ? 3 : 2;

    const Tk::Token t = tokenizer->get_token();
    if (t == Tk::TK_PARENTHESIS_OPEN) {
        tokenizer->advance(1);
        parenthesis++;
        Node* subexpr = _parse_expression(p_parent, p_static, p_allow_assign, p_parsing_constant);
        parenthesis--;
        if (!subexpr) return nullptr;
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) {
            _set_error("Expected ')' in expression");
            return nullptr;
        }
        tokenizer->advance(1);
        return subexpr;
    }
    if (t == Tk::TK_DOLLAR) return _parse_dollar_path();
    if (t == Tk::TK_CURSOR) {
        tokenizer->advance(1);
        r_continue = true;
        return nullptr;
    }
    if (t == Tk::TK_CONSTANT) {
        ConstantNode* cn = alloc_node<ConstantNode>();
        cn->value = tokenizer->get_token_constant();
        cn->datatype = _type_from_variant(cn->value);
        tokenizer->advance(1);
        return cn;
    }
    if (t == Tk::TK_CONST_PI || t == Tk::TK_CONST_TAU || t == Tk::TK_CONST_INF || t == Tk::TK_CONST_NAN) {
        ConstantNode* cn = alloc_node<ConstantNode>();
        double v = Math_PI;
        if (t == Tk::TK_CONST_TAU) v = Math_TAU;
        if (t == Tk::TK_CONST_INF) v = std::numeric_limits<double>::infinity();
        if (t == Tk::TK_CONST_NAN) v = std::numeric_limits<double>::quiet_NaN();
        cn->value = v;
        cn->datatype = _type_from_variant(cn->value);
        tokenizer->advance(1);
        return cn;
    }
    if (t == Tk::TK_PRELOAD) return _parse_preload(p_parent, p_static);
    if (t == Tk::TK_YIELD) return _parse_yield(p_parent, p_static);
    if (t == Tk::TK_SELF) {
        if (p_static) {
            _set_error("\"self\" isn't allowed in a static function or constant expression.");
            return nullptr;
        }
        SelfNode* self = alloc_node<SelfNode>();
        tokenizer->advance(1);
        return self;
    }
    if (t == Tk::TK_BUILT_IN_TYPE && tokenizer->get_token(1) == Tk::TK_PERIOD)
        return _parse_builtin_type_member(p_static, p_parsing_constant);
    if (tokenizer->get_token(call_offset) == Tk::TK_PARENTHESIS_OPEN && tokenizer->is_token_literal())
        return _parse_call_operand(p_static, p_parsing_constant);
    if (tokenizer->is_token_literal(0, true)) return _parse_name_operand(p_parsing_constant);

    if (t == Tk::TK_SUB || t == Tk::TK_ADD || t == Tk::TK_NOT || t == Tk::TK_BIT_INVERT) {
        Expression e;
        e.is_op = true;
        switch (t) {
            case Tk::TK_SUB: e.op = OperatorNode::OP_NEGATE; break;
            case Tk::TK_ADD: e.op = OperatorNode::OP_POSITIVE; break;
            case Tk::TK_NOT: e.op = OperatorNode::OP_NOT; break;
            default: e.op = OperatorNode::OP_BIT_NEGATE; break;
        }
        tokenizer->advance(1);
        if (e.op != OperatorNode::OP_NOT && tokenizer->get_token() == Tk::TK_NOT) {
            _set_error("Misplaced 'not'.");
            return nullptr;
        }
        r_expression.push_back(e);
        r_continue = true;
        return nullptr;
    }
    if (t == Tk::TK_IS && tokenizer->get_token(1) == Tk::TK_BUILT_IN_TYPE) {
        _set_error("Expected identifier before 'is' operator");
        return nullptr;
    }
    if (t == Tk::TK_BRACKET_OPEN) return _parse_array_literal(p_parent, p_static, p_allow_assign, p_parsing_constant);
    if (t == Tk::TK_CURLY_OPEN)
        return _parse_dictionary_literal(p_parent, p_static, p_allow_assign, p_parsing_constant);
    if (t == Tk::TK_PERIOD && (tokenizer->is_token_literal(1) || tokenizer->get_token(1) == Tk::TK_CURSOR)) {
        tokenizer->advance(1);
        OperatorNode* op = alloc_node<OperatorNode>();
        op->op = OperatorNode::OP_PARENT_CALL;
        StringName identifier;
        const bool completion = _get_completable_identifier(COMPLETION_PARENT_FUNCTION, identifier);
        IdentifierNode* id = alloc_node<IdentifierNode>();
        id->name = identifier;
        op->arguments.push_back(id);
        if (tokenizer->get_token() == Tk::TK_PARENTHESIS_OPEN) {
            tokenizer->advance(1);
            if (!_parse_arguments(op, op->arguments, p_static, false, p_parsing_constant)) return nullptr;
        } else if (!(completion && for_completion)) {
            _set_error("Expected '(' for parent function call.");
            return nullptr;
        }
        return op;
    }
    if (t == Tk::TK_BUILT_IN_TYPE && r_expression.size() > 0 && r_expression[r_expression.size() - 1].is_op &&
        r_expression[r_expression.size() - 1].op == OperatorNode::OP_IS) {
        r_expression[r_expression.size() - 1].op = OperatorNode::OP_IS_BUILTIN;
        TypeNode* tn = alloc_node<TypeNode>();
        tn->vtype = tokenizer->get_token_type();
        tokenizer->advance(1);
        return tn;
    }

    _set_error("Error parsing expression, misplaced: " + String(Tk::get_token_name(t)));
    return nullptr;
}

OVScriptParser::Node* OVScriptParser::_parse_expression(Node* p_parent, bool p_static, bool p_allow_assign,
                                                        bool p_parsing_constant) {
    if (!_enter_nesting()) return nullptr;
    Node* result = _parse_expression_body(p_parent, p_static, p_allow_assign, p_parsing_constant);
    nesting--;
    return result;
}

OVScriptParser::Node* OVScriptParser::_parse_expression_body(Node* p_parent, bool p_static, bool p_allow_assign,
                                                             bool p_parsing_constant) {
    LocalVectori<Expression>& expression = expression_lists[nesting];
    expression.clear();
    const int expr_line = tokenizer->get_token_line();

    while (true) {
        if (parenthesis > 0) {
            while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
        }
        if (expression.size() > EXPRESSION_MAX_FLAT_ENTRIES) {
            _set_error("Expression too long.");
            return nullptr;
        }

        bool go_on = false;
        Node* expr = _parse_operand(p_parent, p_static, p_allow_assign, p_parsing_constant, expression, go_on);
        if (go_on) continue;
        if (!expr) {
            if (!error_set) ERR_PRINT("OVScriptParser bug, couldn't figure out what expression is.");
            return nullptr;
        }

        expr = _parse_postfix(expr, p_static, p_allow_assign, p_parsing_constant);
        if (!expr) return nullptr;

        if (tokenizer->get_token() == Tk::TK_AS) {
            if (expr->type == Node::TYPE_CAST) {
                _set_error("Unexpected 'as'.");
                return nullptr;
            }
            CastNode* cn = alloc_node<CastNode>();
            if (!_parse_type(cn->cast_type)) {
                _set_error("Expected type after 'as'.");
                return nullptr;
            }
            cn->source_node = expr;
            expr = cn;
        }

        if (parenthesis > 0) {
            while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
        }

        Expression operand;
        operand.is_op = false;
        operand.node = expr;
        expression.push_back(operand);

        OperatorNode::Operator op;
        if (!expression_binary_operator(tokenizer->get_token(), op)) break;

        if (expression_is_assignment(op)) {
            if (!p_allow_assign || expr->type == Node::TYPE_CAST) {
                _set_error("Unexpected assign.");
                return nullptr;
            }
            p_allow_assign = false;
        }
        Expression e;
        e.is_op = true;
        e.op = op;
        expression.push_back(e);

        if (op == OperatorNode::OP_ASSIGN && tokenizer->get_token(1) == Tk::TK_CURSOR) {
            completion_node = expr;
            _record_completion(COMPLETION_ASSIGN);
            tokenizer->advance(2);
        } else {
            tokenizer->advance(1);
        }
    }

    return _reduce_flat_expression(expression, expr_line);
}

OVScriptParser::Node* OVScriptParser::_reduce_flat_expression(LocalVectori<Expression>& expression, int p_line) {
    auto make_op = [&](OperatorNode::Operator p_op) {
        OperatorNode* op = alloc_node<OperatorNode>();
        op->op = p_op;
        op->line = p_line;
        return op;
    };

    while (expression.size() > 1) {
        int next_op = -1;
        int min_priority = 0xFFFFF;
        bool is_unary = false;
        bool is_ternary = false;

        for (int i = 0; i < expression.size(); i++) {
            if (!expression[i].is_op) continue;
            if (expression[i].op == OperatorNode::OP_TERNARY_ELSE) {
                if (min_priority > 14) {
                    _set_error("Unexpected operator");
                    return nullptr;
                }
                continue;
            }
            const ExpressionOperatorInfo info = expression_operator_info(expression[i].op);
            if (!info.valid) {
                _set_error("OVScriptParser bug, invalid operator in expression: " + itos(expression[i].op));
                return nullptr;
            }
            if (info.priority < min_priority || (info.ternary && info.priority == min_priority)) {
                min_priority = info.priority;
                next_op = i;
                is_unary = info.unary;
                is_ternary = info.ternary;
            }
        }

        if (next_op == -1) {
            _set_error("Yet another parser bug....");
            ERR_FAIL_V(nullptr);
        }

        if (is_unary) {
            int expr_pos = next_op;
            while (expression[expr_pos].is_op) {
                expr_pos++;
                if (expr_pos == expression.size()) {
                    _set_error("Unexpected end of expression...");
                    return nullptr;
                }
            }
            // Apply the run of unary operators innermost first.
            for (int i = expr_pos - 1; i >= next_op; i--) {
                OperatorNode* op = make_op(expression[i].op);
                op->arguments.push_back(expression[i + 1].node);
                expression[i].is_op = false;
                expression[i].node = op;
                expression.remove(i + 1);
            }
        } else if (is_ternary) {
            if (next_op < 1 || next_op >= expression.size() - 1) {
                _set_error("Parser bug...");
                ERR_FAIL_V(nullptr);
            }
            if (next_op >= expression.size() - 2 || !expression[next_op + 2].is_op ||
                expression[next_op + 2].op != OperatorNode::OP_TERNARY_ELSE) {
                _set_error("Expected else after ternary if.");
                return nullptr;
            }
            if (next_op >= expression.size() - 3) {
                _set_error("Expected value after ternary else.");
                return nullptr;
            }
            if (expression[next_op - 1].is_op) {
                _set_error("Parser bug...");
                ERR_FAIL_V(nullptr);
            }
            if (expression[next_op + 1].is_op) {
                _set_error("Unexpected two consecutive operators after ternary if.");
                return nullptr;
            }
            if (expression[next_op + 3].is_op) {
                _set_error("Unexpected two consecutive operators after ternary else.");
                return nullptr;
            }
            OperatorNode* op = make_op(OperatorNode::OP_TERNARY_IF);
            op->arguments.push_back(expression[next_op + 1].node); // the condition
            op->arguments.push_back(expression[next_op - 1].node); // the value when true
            op->arguments.push_back(expression[next_op + 3].node); // the value when false
            expression[next_op - 1].node = op;
            for (int k = 0; k < 4; k++) expression.remove(next_op);
        } else {
            if (next_op < 1 || next_op >= expression.size() - 1) {
                _set_error("Parser bug...");
                ERR_FAIL_V(nullptr);
            }
            if (expression[next_op - 1].is_op) {
                _set_error("Parser bug...");
                ERR_FAIL_V(nullptr);
            }
            if (expression[next_op + 1].is_op) {
                _set_error("Unexpected two consecutive operators.");
                return nullptr;
            }
            OperatorNode* op = make_op(expression[next_op].op);
            op->arguments.push_back(expression[next_op - 1].node);
            op->arguments.push_back(expression[next_op + 1].node);
            expression[next_op - 1].node = op;
            expression.remove(next_op);
            expression.remove(next_op);
        }
    }
    return expression[0].node;
}

// Refuses a tree deeper than MAX_EXPRESSION_DEPTH without recursing itself,
// so every later pass may walk the tree recursively.
bool OVScriptParser::_check_expression_depth(Node* p_node) {
    LocalVectori<DepthEntry>& stack = depth_stack;
    stack.clear();
    stack.push_back({p_node, 1});
    while (stack.size()) {
        const DepthEntry p = stack[stack.size() - 1];
        stack.resize(stack.size() - 1);
        if (!p.node) continue;
        if (p.depth > MAX_EXPRESSION_DEPTH) {
            _set_error("Nesting too deep.", p.node->line);
            return false;
        }
        switch (p.node->type) {
            case Node::TYPE_OPERATOR: {
                const Vector<Node*>& args = static_cast<OperatorNode*>(p.node)->arguments;
                for (int i = 0; i < args.size(); i++) stack.push_back({args[i], p.depth + 1});
            } break;
            case Node::TYPE_ARRAY: {
                const Vector<Node*>& elements = static_cast<ArrayNode*>(p.node)->elements;
                for (int i = 0; i < elements.size(); i++) stack.push_back({elements[i], p.depth + 1});
            } break;
            case Node::TYPE_DICTIONARY: {
                const Vector<DictionaryNode::Pair>& pairs = static_cast<DictionaryNode*>(p.node)->elements;
                for (int i = 0; i < pairs.size(); i++) {
                    stack.push_back({pairs[i].key, p.depth + 1});
                    stack.push_back({pairs[i].value, p.depth + 1});
                }
            } break;
            case Node::TYPE_CAST:
                stack.push_back({static_cast<CastNode*>(p.node)->source_node, p.depth + 1});
                break;
            default:
                break;
        }
    }
    return true;
}

OVScriptParser::Node* OVScriptParser::_parse_and_reduce_expression(Node* p_parent, bool p_static, bool p_reduce_const,
                                                                   bool p_allow_assign) {
    Node* expr = _parse_expression(p_parent, p_static, p_allow_assign, p_reduce_const);
    if (!expr || error_set) return nullptr;
    if (!_check_expression_depth(expr)) return nullptr;
    expr = _reduce_expression(expr, p_reduce_const);
    if (!expr || error_set) return nullptr;
    return expr;
}
