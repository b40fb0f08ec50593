#pragma once

// The nodes of a parsed expression. Every node of one parse sits in one list
// (through `next`, newest first) that owns them; operands are plain pointers
// into the same list, so a node never frees another.

#include "core/math/expression.h"

struct Expression::ENode {
    enum Type {
        TYPE_INPUT,
        TYPE_CONSTANT,
        TYPE_SELF,
        TYPE_OPERATOR,
        TYPE_INDEX,
        TYPE_NAMED_INDEX,
        TYPE_ARRAY,
        TYPE_DICTIONARY,
        TYPE_CONSTRUCTOR,
        TYPE_BUILTIN_FUNC,
        TYPE_CALL
    };

    ENode* next = nullptr;
    Type type = TYPE_INPUT;
    // Levels from this node down to its deepest leaf, this node included:
    // the evaluator's recursion depth for it.
    int height = 1;

    virtual ~ENode() = default;
};

namespace expression_nodes {

struct InputNode : Expression::ENode {
    static constexpr Type KIND = TYPE_INPUT;
    int index = 0;
};

struct ConstantNode : Expression::ENode {
    static constexpr Type KIND = TYPE_CONSTANT;
    Variant value;
};

struct SelfNode : Expression::ENode {
    static constexpr Type KIND = TYPE_SELF;
};

struct OperatorNode : Expression::ENode {
    static constexpr Type KIND = TYPE_OPERATOR;
    Variant::Operator op = Variant::OP_ADD;
    Expression::ENode* nodes[2] = {nullptr, nullptr};
};

struct IndexNode : Expression::ENode {
    static constexpr Type KIND = TYPE_INDEX;
    Expression::ENode* base = nullptr;
    Expression::ENode* index = nullptr;
};

struct NamedIndexNode : Expression::ENode {
    static constexpr Type KIND = TYPE_NAMED_INDEX;
    Expression::ENode* base = nullptr;
    StringName name;
};

struct ArrayNode : Expression::ENode {
    static constexpr Type KIND = TYPE_ARRAY;
    Vector<Expression::ENode*> array;
};

// Keys and values alternate: key, value, key, value, ...
struct DictionaryNode : Expression::ENode {
    static constexpr Type KIND = TYPE_DICTIONARY;
    Vector<Expression::ENode*> dict;
};

struct ConstructorNode : Expression::ENode {
    static constexpr Type KIND = TYPE_CONSTRUCTOR;
    Variant::Type data_type = Variant::NIL;
    Vector<Expression::ENode*> arguments;
};

struct BuiltinFuncNode : Expression::ENode {
    static constexpr Type KIND = TYPE_BUILTIN_FUNC;
    Expression::BuiltinFunc func = Expression::FUNC_MAX;
    Vector<Expression::ENode*> arguments;
};

struct CallNode : Expression::ENode {
    static constexpr Type KIND = TYPE_CALL;
    Expression::ENode* base = nullptr;
    StringName method;
    Vector<Expression::ENode*> arguments;
};

} // namespace expression_nodes

template <class T> T* Expression::alloc_node() {
    T* node = memnew(T);
    node->type = T::KIND;
    node->next = nodes;
    nodes = node;
    return node;
}
