// Member declarations of a class body: functions with their arguments and
// the parent-constructor call of _init, member variables with onready,
// initial values and setget, and the RPC keywords in front of them.

#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

void OVScriptParser::_parse_member_declaration(ClassNode* p_class) {
    switch (tokenizer->get_token()) {
        case Tk::TK_FUNC:
            _parse_function(p_class);
            return;
        case Tk::TK_VAR:
            _parse_member_variable(p_class);
            return;
        case Tk::TK_ONREADY:
            tokenizer->advance(1);
            if (tokenizer->get_token() != Tk::TK_VAR) _set_error("Expected \"var\".");
            return;
        case Tk::TK_STATIC:
            tokenizer->advance(1);
            if (tokenizer->get_token() != Tk::TK_FUNC) _set_error("Expected \"func\".");
            return;
        default:
            _parse_rpc_keyword();
            return;
    }
}

void OVScriptParser::_parse_rpc_keyword() {
    MultiplayerAPI::RPCMode mode = MultiplayerAPI::RPC_MODE_DISABLED;
    switch (tokenizer->get_token()) {
        case Tk::TK_REMOTE: mode = MultiplayerAPI::RPC_MODE_REMOTE; break;
        case Tk::TK_MASTER: mode = MultiplayerAPI::RPC_MODE_MASTER; break;
        case Tk::TK_PUPPET:
        case Tk::TK_SLAVE: mode = MultiplayerAPI::RPC_MODE_PUPPET; break;
        case Tk::TK_SYNC:
        case Tk::TK_REMOTESYNC: mode = MultiplayerAPI::RPC_MODE_REMOTESYNC; break;
        case Tk::TK_MASTERSYNC: mode = MultiplayerAPI::RPC_MODE_MASTERSYNC; break;
        default: mode = MultiplayerAPI::RPC_MODE_PUPPETSYNC; break;
    }
    tokenizer->advance(1);
    const Tk::Token next = tokenizer->get_token();
    if (current_export.type != Variant::NIL) {
        if (next != Tk::TK_VAR) {
            _set_error("Expected \"var\".");
            return;
        }
    } else if (next != Tk::TK_VAR && next != Tk::TK_FUNC) {
        _set_error("Expected \"var\" or \"func\".");
        return;
    }
    rpc_mode = mode;
}

bool OVScriptParser::_parse_function_arguments(ClassNode* p_class, bool p_static, FunctionNode* p_function) {
    bool defaulting = false;
    while (true) {
        while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
        if (tokenizer->get_token() == Tk::TK_VAR) tokenizer->advance(1);
        if (!tokenizer->is_token_literal(0, true)) {
            _set_error("Expected an identifier for an argument.");
            return false;
        }
        const StringName name = tokenizer->get_token_identifier();
        for (int i = 0; i < p_function->arguments.size(); i++) {
            if (p_function->arguments[i] == name) {
                _set_error("The argument name \"" + String(name) + "\" is defined multiple times.");
                return false;
            }
        }
        p_function->arguments.push_back(name);
        tokenizer->advance(1);

        DataType type;
        if (tokenizer->get_token() == Tk::TK_COLON) {
            if (tokenizer->get_token(1) == Tk::TK_ASSIGN) {
                type.infer_type = true;
                tokenizer->advance(1);
            } else if (!_parse_type(type)) {
                _set_error("Expected a type for an argument.");
                return false;
            }
        }
        p_function->argument_types.push_back(type);

        if (defaulting && tokenizer->get_token() != Tk::TK_ASSIGN) {
            _set_error("Default parameter expected.");
            return false;
        }
        if (tokenizer->get_token() == Tk::TK_ASSIGN) {
            defaulting = true;
            tokenizer->advance(1);
            Node* value = _parse_and_reduce_expression(p_class, p_static);
            if (!value || error_set) return false;
            OperatorNode* assign = alloc_node<OperatorNode>();
            IdentifierNode* id = alloc_node<IdentifierNode>();
            id->name = name;
            id->line = p_function->line;
            assign->op = OperatorNode::OP_ASSIGN;
            assign->arguments.push_back(id);
            assign->arguments.push_back(value);
            assign->line = p_function->line;
            p_function->default_values.push_back(assign);
        }

        while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
        if (tokenizer->get_token() == Tk::TK_COMMA) {
            tokenizer->advance(1);
        } else if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
            return true;
        } else {
            _set_error("Expected \",\" or \")\".");
            return false;
        }
    }
}

bool OVScriptParser::_parse_parent_constructor_call(ClassNode* p_class, FunctionNode* p_function) {
    if (p_function->_static) {
        _set_error("The constructor cannot be static.");
        return false;
    }
    if (!p_class->extends_used) {
        if (tokenizer->get_token() == Tk::TK_PERIOD) {
            _set_error("Parent constructor call found for a class without inheritance.");
            return false;
        }
        return true;
    }
    OperatorNode* call = alloc_node<OperatorNode>();
    call->op = OperatorNode::OP_PARENT_CALL;
    IdentifierNode* id = alloc_node<IdentifierNode>();
    id->name = "_init";
    call->arguments.push_back(id);
    p_function->body->statements.push_back(call);

    if (tokenizer->get_token() != Tk::TK_PERIOD) return true;
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_OPEN) {
        _set_error("Expected \"(\" for parent constructor arguments.");
        return false;
    }
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) {
        parenthesis++;
        while (true) {
            current_function = p_function;
            Node* arg = _parse_and_reduce_expression(p_class, false);
            current_function = nullptr;
            if (!arg) return false;
            call->arguments.push_back(arg);
            if (tokenizer->get_token() != Tk::TK_COMMA) break;
            tokenizer->advance(1);
        }
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) {
            _set_error("Expected \",\" or \")\".");
            return false;
        }
        parenthesis--;
    }
    tokenizer->advance(1);
    return true;
}

void OVScriptParser::_parse_function(ClassNode* p_class) {
    pending_newline = -1;
    const bool is_static = tokenizer->get_token(-1) == Tk::TK_STATIC;
    tokenizer->advance(1);

    StringName name;
    if (_get_completable_identifier(COMPLETION_VIRTUAL_FUNC, name)) {
        // a cursor in the name: the request is recorded, parsing goes on
    }
    if (name == StringName()) {
        _set_error("Expected an identifier after \"func\" (syntax: \"func <identifier>([arguments]):\").");
        return;
    }
    for (int i = 0; i < p_class->functions.size(); i++) {
        if (p_class->functions[i]->name == name)
            _set_error("The function \"" + String(name) + "\" already exists in this class (at line " +
                       itos(p_class->functions[i]->line) + ").");
    }
    for (int i = 0; i < p_class->static_functions.size(); i++) {
        if (p_class->static_functions[i]->name == name)
            _set_error("The function \"" + String(name) + "\" already exists in this class (at line " +
                       itos(p_class->static_functions[i]->line) + ").");
    }
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_OPEN) {
        _set_error("Expected \"(\" after the identifier (syntax: \"func <identifier>([arguments]):\" ).");
        return;
    }
    tokenizer->advance(1);

    FunctionNode* function = alloc_node<FunctionNode>();
    function->name = name;
    function->_static = is_static;
    function->line = tokenizer->get_token_line();
    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE &&
        !_parse_function_arguments(p_class, is_static, function))
        return;
    tokenizer->advance(1);

    BlockNode* body = alloc_node<BlockNode>();
    body->parent_class = p_class;
    function->body = body;
    function->rpc_mode = rpc_mode;
    rpc_mode = MultiplayerAPI::RPC_MODE_DISABLED;

    if (name == "_init" && !_parse_parent_constructor_call(p_class, function)) return;

    DataType return_type;
    if (tokenizer->get_token() == Tk::TK_FORWARD_ARROW && !_parse_type(return_type, true)) {
        _set_error("Expected a return type for the function.");
        return;
    }
    if (!_enter_indent_block(body)) {
        _set_error(vformat("Indented block expected after declaration of \"%s\" function.", String(name)));
        return;
    }

    function->return_type = return_type;
    if (is_static)
        p_class->static_functions.push_back(function);
    else
        p_class->functions.push_back(function);
    current_function = function;
    current_block = body;
    _parse_block(body, is_static);
    current_block = nullptr;
    current_function = nullptr;
}

bool OVScriptParser::_check_member_name(ClassNode* p_class, const StringName& p_name) {
    const String name = p_name;
    const Map<StringName, ClassNode::Constant>::Element* e = p_class->constant_expressions.find(p_name);
    if (e) {
        _set_error("A constant named \"" + name + "\" already exists in this class (at line: " +
                   itos(e->value().expression->line) + ").");
        return false;
    }
    for (int i = 0; i < p_class->variables.size(); i++) {
        if (p_class->variables[i].identifier == p_name) {
            _set_error("Variable \"" + name + "\" already exists in this class (at line: " +
                       itos(p_class->variables[i].line) + ").");
            return false;
        }
    }
    for (int i = 0; i < p_class->subclasses.size(); i++) {
        if (p_class->subclasses[i]->name == p_name) {
            _set_error("A class named \"" + name + "\" already exists in this class (at line " +
                       itos(p_class->subclasses[i]->line) + ").");
            return false;
        }
    }
    return true;
}

OVScriptParser::OperatorNode* OVScriptParser::_make_init_assign(const ClassNode::Member& p_member, Node* p_value) {
    OperatorNode* op = alloc_node<OperatorNode>();
    op->op = OperatorNode::OP_INIT_ASSIGN;
    IdentifierNode* id = alloc_node<IdentifierNode>();
    id->name = p_member.identifier;
    id->datatype = p_member.data_type;
    op->arguments.push_back(id);
    op->arguments.push_back(p_value);
    return op;
}

// The setter and getter after "setget"; a bad name is reported, yet the
// token standing there is taken so the member is still recorded.
void OVScriptParser::_parse_setget(ClassNode::Member& r_member) {
    if (tokenizer->get_token() != Tk::TK_SETGET) return;
    tokenizer->advance(1);
    if (tokenizer->get_token() != Tk::TK_COMMA) {
        if (tokenizer->is_token_literal())
            r_member.setter = tokenizer->get_token_literal();
        else
            _set_error("Expected an identifier for the setter function after \"setget\".");
        tokenizer->advance(1);
    }
    if (tokenizer->get_token() == Tk::TK_COMMA) {
        tokenizer->advance(1);
        if (tokenizer->is_token_literal())
            r_member.getter = tokenizer->get_token_literal();
        else
            _set_error("Expected an identifier for the getter function after \",\".");
        tokenizer->advance(1);
    }
}

void OVScriptParser::_parse_member_variable(ClassNode* p_class) {
    const bool bare_export = tokenizer->get_token(-1) == Tk::TK_EXPORT;
    const bool onready = tokenizer->get_token(-1) == Tk::TK_ONREADY;

    ClassNode::Member member;
    if (current_export.type != Variant::NIL) {
        member._export = current_export;
        current_export = PropertyInfo();
    }
    tokenizer->advance(1);
    if (!tokenizer->is_token_literal(0, true)) {
        _set_error("Expected an identifier for the member variable name.");
        return;
    }
    member.identifier = tokenizer->get_token_literal();
    member._export.name = member.identifier;
    member.line = tokenizer->get_token_line();
    member.rpc_mode = rpc_mode;
    if (!_check_member_name(current_class, member.identifier)) return;
    tokenizer->advance(1);
    rpc_mode = MultiplayerAPI::RPC_MODE_DISABLED;

    if (tokenizer->get_token() == Tk::TK_COLON) {
        if (tokenizer->get_token(1) == Tk::TK_ASSIGN) {
            member.data_type.infer_type = true;
            tokenizer->advance(1);
        } else if (!_parse_type(member.data_type)) {
            _set_error("Expected a type for the class variable.");
            return;
        }
    }
    if (bare_export && member.data_type.has_type && !_export_from_type(member)) return;

    OperatorNode* assign = nullptr;
    if (tokenizer->get_token() == Tk::TK_ASSIGN) {
        tokenizer->advance(1);
        const bool fold = bare_export || member._export.type != Variant::NIL;
        Node* value = _parse_and_reduce_expression(p_class, false, fold);
        if (!value) {
            _recover_from_completion();
            return;
        }
        if (!onready && value->type == Node::TYPE_OPERATOR) {
            const OperatorNode* op = static_cast<const OperatorNode*>(value);
            if (op->op == OperatorNode::OP_CALL && op->arguments.size() >= 2 &&
                op->arguments[0]->type == Node::TYPE_SELF && op->arguments[1]->type == Node::TYPE_IDENTIFIER &&
                static_cast<const IdentifierNode*>(op->arguments[1])->name == "get_node") {
                _set_error("Use \"onready var " + String(member.identifier) + " = get_node(...)\" instead.");
                return;
            }
        }
        member.expression = value;
        if (bare_export && !member.data_type.has_type && !_export_from_value(member, value)) return;
        assign = _make_init_assign(member, value);
        (onready ? p_class->ready : p_class->initializer)->statements.push_back(assign);
    } else {
        if (bare_export && !member.data_type.has_type) {
            _set_error("Type-less export needs a constant expression assigned to infer type.");
            return;
        }
        DataType type = member.data_type;
        if (!type.has_type) {
            type = DataType();
            type.has_type = true;
            type.kind = DataType::BUILTIN;
            type.builtin_type = member._export.type;
        }
        assign = _make_init_assign(member, _get_default_value_for_type(type));
        p_class->initializer->statements.push_back(assign);
    }
    member.initial_assignment = assign;
    _parse_setget(member);
    p_class->variables.push_back(member);
    if (!_end_statement()) _set_end_statement_error("var");
}
