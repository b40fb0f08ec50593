#include "core/local_vector.h"
#include "core/math/expression.h"
#include "core/math/expression_nodes.h"

namespace expression_parser {

// One item of the flat list that one expression is read into before the
// operators are reduced: an operand node or an operator.
struct ExpressionNode {
    bool is_op = false;
    Variant::Operator op = Variant::OP_ADD;
    Expression::ENode* node = nullptr;
    // Neighbours in the list as it shrinks; -1 at either end.
    int prev = -1;
    int next = -1;
};

constexpr int PRIORITY_COUNT = 14;

// A smaller number binds tighter.
int priority_of(Variant::Operator p_op) {
    switch (p_op) {
        case Variant::OP_BIT_NEGATE: return 0;
        case Variant::OP_NEGATE: return 1;
        case Variant::OP_MULTIPLY:
        case Variant::OP_DIVIDE:
        case Variant::OP_MODULE: return 2;
        case Variant::OP_ADD:
        case Variant::OP_SUBTRACT: return 3;
        case Variant::OP_SHIFT_LEFT:
        case Variant::OP_SHIFT_RIGHT: return 4;
        case Variant::OP_BIT_AND: return 5;
        case Variant::OP_BIT_XOR: return 6;
        case Variant::OP_BIT_OR: return 7;
        case Variant::OP_LESS:
        case Variant::OP_LESS_EQUAL:
        case Variant::OP_GREATER:
        case Variant::OP_GREATER_EQUAL:
        case Variant::OP_EQUAL:
        case Variant::OP_NOT_EQUAL: return 8;
        case Variant::OP_IN: return 10;
        case Variant::OP_NOT: return 11;
        case Variant::OP_AND: return 12;
        case Variant::OP_OR: return 13;
        default: return PRIORITY_COUNT - 1;
    }
}

bool is_unary(Variant::Operator p_op) {
    return p_op == Variant::OP_BIT_NEGATE || p_op == Variant::OP_NEGATE || p_op == Variant::OP_NOT;
}

// The value operator of an operator token; false for other tokens.
bool token_operator(Expression::TokenType p_type, Variant::Operator& r_op) {
    static const Variant::Operator ops[] = {
        Variant::OP_IN,         Variant::OP_EQUAL,      Variant::OP_NOT_EQUAL, Variant::OP_LESS,
        Variant::OP_LESS_EQUAL, Variant::OP_GREATER,    Variant::OP_GREATER_EQUAL, Variant::OP_AND,
        Variant::OP_OR,         Variant::OP_NOT,        Variant::OP_ADD,       Variant::OP_SUBTRACT,
        Variant::OP_MULTIPLY,   Variant::OP_DIVIDE,     Variant::OP_MODULE,    Variant::OP_SHIFT_LEFT,
        Variant::OP_SHIFT_RIGHT, Variant::OP_BIT_AND,   Variant::OP_BIT_OR,    Variant::OP_BIT_XOR,
        Variant::OP_BIT_NEGATE,
    };
    if (p_type < Expression::TK_OP_IN || p_type > Expression::TK_OP_BIT_INVERT) return false;
    r_op = ops[p_type - Expression::TK_OP_IN];
    return true;
}

enum ReduceResult { REDUCE_OK, REDUCE_NO_OPERATOR, REDUCE_CONSECUTIVE_OPERATORS, REDUCE_TOO_DEEP };

} // namespace expression_parser

bool Expression::_check_depth(ENode* p_node) {
    if (p_node->height <= MAX_NESTING_DEPTH) return false;
    _set_error("Expression is nested too deeply.");
    return true;
}

void Expression::_free_nodes() {
    // One node after another: the list may be as long as the text.
    while (nodes) {
        ENode* next = nodes->next;
        memdelete(nodes);
        nodes = next;
    }
    root = nullptr;
}

namespace expression_parser {

// One level above the deepest of the nodes.
int height_of_items(const Vector<Expression::ENode*>& p_nodes) {
    int height = 0;
    for (int i = 0; i < p_nodes.size(); i++) height = MAX(height, p_nodes[i]->height);
    return height + 1;
}

// Reduces the flat list to one node. Each step takes the leftmost operator
// of the tightest priority; per priority the operators wait in a queue in
// list order, and the list is linked, so the whole reduction is linear in
// the length of the list and matches a rescan from the left after every step.
template <class MakeOp>
ReduceResult reduce(LocalVector<ExpressionNode>& p_items, MakeOp p_make_op, Expression::ENode*& r_root) {
    LocalVector<int> queues[PRIORITY_COUNT];
    uint32_t heads[PRIORITY_COUNT] = {};
    for (uint32_t i = 0; i < p_items.size(); i++) {
        p_items[i].prev = int(i) - 1;
        p_items[i].next = i + 1 < p_items.size() ? int(i) + 1 : -1;
        if (p_items[i].is_op) queues[priority_of(p_items[i].op)].push_back(int(i));
    }
    int first = 0;
    uint32_t remaining = p_items.size();
    auto unlink = [&](int p_index) {
        ExpressionNode& item = p_items[p_index];
        if (item.prev >= 0) p_items[item.prev].next = item.next;
        if (item.next >= 0) p_items[item.next].prev = item.prev;
        if (first == p_index) first = item.next;
        item.is_op = false;
        item.node = nullptr;
        remaining--;
    };
    while (remaining > 1) {
        int chosen = -1;
        for (int p = 0; p < PRIORITY_COUNT && chosen < 0; p++) {
            // Operators already used have become operands or left the list.
            while (heads[p] < queues[p].size() && !p_items[queues[p][heads[p]]].is_op) heads[p]++;
            if (heads[p] < queues[p].size()) chosen = queues[p][heads[p]];
        }
        if (chosen < 0) return REDUCE_NO_OPERATOR;
        if (is_unary(p_items[chosen].op)) {
            int operand = p_items[chosen].next;
            while (operand >= 0 && p_items[operand].is_op) operand = p_items[operand].next;
            if (operand < 0) return REDUCE_NO_OPERATOR;
            // A run of prefix operators applies from the innermost outwards.
            int at = p_items[operand].prev;
            while (true) {
                int right = p_items[at].next;
                Expression::ENode* node = p_make_op(p_items[at].op, p_items[right].node, nullptr);
                if (!node) return REDUCE_TOO_DEEP;
                unlink(right);
                p_items[at].is_op = false;
                p_items[at].node = node;
                if (at == chosen) break;
                at = p_items[at].prev;
            }
        } else {
            int left = p_items[chosen].prev;
            int right = p_items[chosen].next;
            if (right < 0 || p_items[right].is_op) return REDUCE_CONSECUTIVE_OPERATORS;
            if (left < 0 || p_items[left].is_op) return REDUCE_NO_OPERATOR;
            Expression::ENode* node = p_make_op(p_items[chosen].op, p_items[left].node, p_items[right].node);
            if (!node) return REDUCE_TOO_DEEP;
            p_items[left].node = node;
            unlink(chosen);
            unlink(right);
        }
    }
    r_root = p_items[first].node;
    return REDUCE_OK;
}

} // namespace expression_parser

Error Expression::parse(const String& p_expression, const Vector<String>& p_input_names) {
    _free_nodes();
    error_str = String();
    error_set = false;
    str_ofs = 0;
    parse_depth = 0;
    input_names = p_input_names;
    expression = p_expression;

    root = _parse_expression();
    if (!root) _set_error("Expected expression."); // every failure has set its own message already
    if (error_set) {
        _free_nodes();
        return ERR_INVALID_PARAMETER;
    }
    return OK;
}

// Reads the items of a list up to p_close (arguments or array items); an
// empty list and a trailing comma are accepted. False when the parse failed.
bool Expression::_parse_list(TokenType p_close, const char* p_error, Vector<ENode*>& r_items) {
    Token tk;
    while (true) {
        int cofs = str_ofs;
        _get_token(tk);
        if (tk.type == p_close) return true;
        str_ofs = cofs;
        ENode* item = _parse_expression();
        if (!item) return false;
        r_items.push_back(item);
        cofs = str_ofs;
        _get_token(tk);
        if (tk.type == p_close) {
            str_ofs = cofs; // the next pass ends the list
        } else if (tk.type != TK_COMMA) {
            _set_error(p_error);
        }
        // A recorded error (the one above or the tokenizer's) ends the list.
        if (error_set) return false;
    }
}

Expression::ENode* Expression::_parse_operand() {
    using namespace expression_nodes;
    using expression_parser::height_of_items;
    Token tk;
    _get_token(tk);
    if (error_set) return nullptr;
    switch (tk.type) {
        case TK_CURLY_BRACKET_OPEN: {
            DictionaryNode* dn = alloc_node<DictionaryNode>();
            while (true) {
                int cofs = str_ofs;
                _get_token(tk);
                if (tk.type == TK_CURLY_BRACKET_CLOSE) break;
                str_ofs = cofs;
                ENode* key = _parse_expression();
                if (!key) return nullptr;
                dn->dict.push_back(key);
                _get_token(tk);
                if (tk.type != TK_COLON) {
                    _set_error("Expected ':'");
                    return nullptr;
                }
                ENode* value = _parse_expression();
                if (!value) return nullptr;
                dn->dict.push_back(value);
                cofs = str_ofs;
                _get_token(tk);
                if (tk.type == TK_CURLY_BRACKET_CLOSE) {
                    str_ofs = cofs;
                } else if (tk.type != TK_COMMA) {
                    _set_error("Expected ',' or '}'");
                }
                if (error_set) return nullptr;
            }
            dn->height = height_of_items(dn->dict);
            return dn;
        }
        case TK_BRACKET_OPEN: {
            ArrayNode* an = alloc_node<ArrayNode>();
            if (!_parse_list(TK_BRACKET_CLOSE, "Expected ',' or ']'", an->array)) return nullptr;
            an->height = height_of_items(an->array);
            return an;
        }
        case TK_PARENTHESIS_OPEN: {
            ENode* inner = _parse_expression();
            if (error_set) return nullptr;
            _get_token(tk);
            if (tk.type != TK_PARENTHESIS_CLOSE) {
                _set_error("Expected ')'");
                return nullptr;
            }
            return inner;
        }
        case TK_IDENTIFIER: {
            String name = tk.value;
            int cofs = str_ofs;
            _get_token(tk);
            if (tk.type == TK_PARENTHESIS_OPEN) {
                CallNode* call = alloc_node<CallNode>();
                call->base = alloc_node<SelfNode>();
                call->method = name;
                if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", call->arguments)) return nullptr;
                call->height = MAX(2, height_of_items(call->arguments));
                return call;
            }
            str_ofs = cofs;
            for (int i = 0; i < input_names.size(); i++) {
                if (input_names[i] == name) {
                    InputNode* input = alloc_node<InputNode>();
                    input->index = i;
                    return input;
                }
            }
            NamedIndexNode* index = alloc_node<NamedIndexNode>();
            index->base = alloc_node<SelfNode>();
            index->name = name;
            index->height = 2;
            return index;
        }
        case TK_BUILTIN_FUNC: {
            // The value still names the function after the parenthesis is
            // read: a parenthesis token leaves the value alone.
            BuiltinFunc func = BuiltinFunc(int(tk.value));
            _get_token(tk);
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _set_error("Expected '('");
                return nullptr;
            }
            BuiltinFuncNode* bifunc = alloc_node<BuiltinFuncNode>();
            bifunc->func = func;
            if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", bifunc->arguments)) return nullptr;
            bifunc->height = height_of_items(bifunc->arguments);
            int expected = get_func_argument_count(func);
            if (expected != bifunc->arguments.size()) {
                _set_error("Builtin func '" + get_func_name(func) + "' expects " + itos(expected) + " arguments.");
            }
            return bifunc;
        }
        case TK_SELF: return alloc_node<SelfNode>();
        case TK_CONSTANT: {
            ConstantNode* constant = alloc_node<ConstantNode>();
            constant->value = tk.value;
            return constant;
        }
        case TK_BASIC_TYPE: {
            Variant::Type type = Variant::Type(int(tk.value));
            _get_token(tk);
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _set_error("Expected '('");
                return nullptr;
            }
            ConstructorNode* constructor = alloc_node<ConstructorNode>();
            constructor->data_type = type;
            if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", constructor->arguments)) return nullptr;
            constructor->height = height_of_items(constructor->arguments);
            return constructor;
        }
        case TK_INPUT: {
            InputNode* input = alloc_node<InputNode>();
            input->index = tk.value;
            return input;
        }
        default:
            _set_error("Expected expression.");
            return nullptr;
    }
}

Expression::ENode* Expression::_parse_postfix(ENode* p_node) {
    using namespace expression_nodes;
    using expression_parser::height_of_items;
    Token tk;
    while (true) {
        if (_check_depth(p_node)) return nullptr;
        int cofs = str_ofs;
        _get_token(tk);
        if (error_set) return nullptr;
        if (tk.type == TK_BRACKET_OPEN) {
            IndexNode* index = alloc_node<IndexNode>();
            index->base = p_node;
            index->index = _parse_expression();
            if (!index->index) return nullptr;
            _get_token(tk);
            if (tk.type != TK_BRACKET_CLOSE) {
                _set_error("Expected ']' at end of index.");
                return nullptr;
            }
            index->height = MAX(p_node->height, index->index->height) + 1;
            p_node = index;
        } else if (tk.type == TK_PERIOD) {
            _get_token(tk);
            if (tk.type != TK_IDENTIFIER) {
                _set_error("Expected identifier after '.'");
                return nullptr;
            }
            StringName name = String(tk.value);
            cofs = str_ofs;
            _get_token(tk);
            if (tk.type == TK_PARENTHESIS_OPEN) {
                CallNode* call = alloc_node<CallNode>();
                call->base = p_node;
                call->method = name;
                if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", call->arguments)) return nullptr;
                call->height = MAX(p_node->height + 1, height_of_items(call->arguments));
                p_node = call;
            } else {
                str_ofs = cofs;
                NamedIndexNode* index = alloc_node<NamedIndexNode>();
                index->base = p_node;
                index->name = name;
                index->height = p_node->height + 1;
                p_node = index;
            }
        } else {
            str_ofs = cofs;
            return p_node;
        }
    }
}

Expression::ENode* Expression::_parse_expression() {
    using namespace expression_parser;
    // Each nested sub-expression is one more call of this function.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& p_depth) : depth(p_depth) { depth++; }
        ~DepthGuard() { depth--; }
    } guard(parse_depth);
    if (parse_depth > MAX_NESTING_DEPTH) {
        _set_error("Expression is nested too deeply.");
        return nullptr;
    }

    LocalVector<ExpressionNode> expression_items;
    Token tk;
    while (true) {
        // Prefix operators wait for their operand.
        int cofs = str_ofs;
        _get_token(tk);
        if (error_set) return nullptr;
        Variant::Operator prefix = Variant::OP_MAX;
        if (tk.type == TK_OP_SUB) prefix = Variant::OP_NEGATE;
        if (tk.type == TK_OP_NOT) prefix = Variant::OP_NOT;
        if (tk.type == TK_OP_BIT_INVERT) prefix = Variant::OP_BIT_NEGATE;
        if (prefix != Variant::OP_MAX) {
            ExpressionNode e;
            e.is_op = true;
            e.op = prefix;
            expression_items.push_back(e);
            continue;
        }
        str_ofs = cofs;

        ENode* operand = _parse_operand();
        if (!operand || error_set) return nullptr;
        operand = _parse_postfix(operand);
        if (!operand) return nullptr;
        ExpressionNode e;
        e.node = operand;
        expression_items.push_back(e);

        cofs = str_ofs;
        _get_token(tk);
        Variant::Operator op;
        if (!token_operator(tk.type, op)) {
            str_ofs = cofs;
            break;
        }
        ExpressionNode oe;
        oe.is_op = true;
        oe.op = op;
        expression_items.push_back(oe);
    }

    auto make_op = [this](Variant::Operator p_op, ENode* p_left, ENode* p_right) -> ENode* {
        expression_nodes::OperatorNode* op = alloc_node<expression_nodes::OperatorNode>();
        op->op = p_op;
        op->nodes[0] = p_left;
        op->nodes[1] = p_right;
        op->height = MAX(p_left->height, p_right ? p_right->height : 0) + 1;
        return _check_depth(op) ? nullptr : op;
    };
    ENode* result = nullptr;
    switch (reduce(expression_items, make_op, result)) {
        case REDUCE_OK: return result;
        case REDUCE_TOO_DEEP: return nullptr;
        case REDUCE_CONSECUTIVE_OPERATORS: _set_error("Unexpected two consecutive operators."); return nullptr;
        case REDUCE_NO_OPERATOR:
            _set_error("Yet another parser bug....");
            ERR_FAIL_V(nullptr);
    }
    return nullptr;
}

Expression::~Expression() {
    _free_nodes();
}
