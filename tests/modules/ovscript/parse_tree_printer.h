#pragma once

// Prints a parse tree as compact text, so one table row states a whole tree:
// operators as (op a b), constants with their type, blocks in braces.

#include <string>

#include "modules/ovscript/ovscript_parser.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

namespace orvik::test::ovscript {

inline const char* operator_text(OVScriptParser::OperatorNode::Operator p_op) {
    static const char* const names[] = {
        "call", "parent_call", "yield", "is", "is_builtin", "index", "named", "neg", "pos", "not", "~", "in",
        "==", "!=", "<", "<=", ">", ">=", "and", "or", "+", "-", "*", "/", "%", "<<", ">>", "init=", "=", "+=",
        "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^=", "&", "|", "^", "?:", "else",
    };
    return names[p_op];
}

std::string print_node(const OVScriptParser::Node* p_node);

inline std::string print_block(const OVScriptParser::BlockNode* p_block, bool p_newlines = false) {
    std::string out = "{";
    bool first = true;
    for (int i = 0; i < p_block->statements.size(); i++) {
        const OVScriptParser::Node* s = p_block->statements[i];
        if (s->type == OVScriptParser::Node::TYPE_NEWLINE && !p_newlines) continue;
        if (!first) out += "; ";
        first = false;
        out += print_node(s);
    }
    return out + "}";
}

inline std::string print_node(const OVScriptParser::Node* p_node) {
    using P = OVScriptParser;
    if (!p_node) return "<null>";
    switch (p_node->type) {
        case P::Node::TYPE_CONSTANT:
            return describe_value(static_cast<const P::ConstantNode*>(p_node)->value);
        case P::Node::TYPE_IDENTIFIER:
            return to_std(String(static_cast<const P::IdentifierNode*>(p_node)->name));
        case P::Node::TYPE_SELF:
            return "self";
        case P::Node::TYPE_TYPE:
            return to_std(Variant::get_type_name(static_cast<const P::TypeNode*>(p_node)->vtype));
        case P::Node::TYPE_BUILT_IN_FUNCTION:
            return std::string("@") +
                   OVScriptFunctions::get_func_name(static_cast<const P::BuiltInFunctionNode*>(p_node)->function);
        case P::Node::TYPE_OPERATOR: {
            const P::OperatorNode* op = static_cast<const P::OperatorNode*>(p_node);
            std::string out = std::string("(") + operator_text(op->op);
            for (int i = 0; i < op->arguments.size(); i++) out += " " + print_node(op->arguments[i]);
            return out + ")";
        }
        case P::Node::TYPE_ARRAY: {
            const P::ArrayNode* a = static_cast<const P::ArrayNode*>(p_node);
            std::string out = "[";
            for (int i = 0; i < a->elements.size(); i++) out += (i ? ", " : "") + print_node(a->elements[i]);
            return out + "]";
        }
        case P::Node::TYPE_DICTIONARY: {
            const P::DictionaryNode* d = static_cast<const P::DictionaryNode*>(p_node);
            std::string out = "{";
            for (int i = 0; i < d->elements.size(); i++)
                out += (i ? ", " : "") + print_node(d->elements[i].key) + ": " + print_node(d->elements[i].value);
            return out + "}";
        }
        case P::Node::TYPE_CAST: {
            const P::CastNode* c = static_cast<const P::CastNode*>(p_node);
            const P::DataType& t = c->cast_type;
            std::string type = t.kind == P::DataType::BUILTIN ? to_std(Variant::get_type_name(t.builtin_type))
                                                              : to_std(String(t.native_type));
            return "(as " + print_node(c->source_node) + " " + type + ")";
        }
        case P::Node::TYPE_CONTROL_FLOW: {
            const P::ControlFlowNode* cf = static_cast<const P::ControlFlowNode*>(p_node);
            static const char* const kinds[] = {"if", "for", "while", "break", "continue", "return", "match"};
            std::string out = std::string("(") + kinds[cf->cf_type];
            for (int i = 0; i < cf->arguments.size(); i++) out += " " + print_node(cf->arguments[i]);
            if (cf->body) out += " " + print_block(cf->body);
            if (cf->body_else) out += " else " + print_block(cf->body_else);
            return out + ")";
        }
        case P::Node::TYPE_LOCAL_VAR:
            return "var " + to_std(String(static_cast<const P::LocalVarNode*>(p_node)->name));
        case P::Node::TYPE_ASSERT: {
            const P::AssertNode* a = static_cast<const P::AssertNode*>(p_node);
            return "(assert " + print_node(a->condition) + " " + print_node(a->message) + ")";
        }
        case P::Node::TYPE_BREAKPOINT:
            return "breakpoint";
        case P::Node::TYPE_NEWLINE:
            return "nl" + std::to_string(p_node->line);
        case P::Node::TYPE_BLOCK:
            return print_block(static_cast<const P::BlockNode*>(p_node));
        default:
            return "<node " + std::to_string(int(p_node->type)) + ">";
    }
}

// The body of the function a function-body parse made.
inline const OVScriptParser::BlockNode* parsed_body(const OVScriptParser& p_parser) {
    const OVScriptParser::ClassNode* root = static_cast<const OVScriptParser::ClassNode*>(p_parser.get_parse_tree());
    if (!root || root->functions.empty()) return nullptr;
    return root->functions[0]->body;
}

// Parses a text as a function body: its statements printed, or the error as
// "error: message @line:column".
inline std::string parse_body(const std::string& p_source, bool p_newlines = false) {
    OVScriptParser parser;
    if (parser.parse_function_body(from_std(p_source)) != OK) {
        return "error: " + to_std(parser.get_error()) + " @" + std::to_string(parser.get_error_line()) + ":" +
               std::to_string(parser.get_error_column());
    }
    const std::string block = print_block(parsed_body(parser), p_newlines);
    return block.substr(1, block.size() - 2);
}

} // namespace orvik::test::ovscript
