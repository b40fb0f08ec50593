// The declaration loop of a class body: tool, class_name, extends, inner
// classes, signals, constants and enums, with the name-conflict rules.
// Members, functions and exports have files of their own.

#include "core/class_db.h"
#include "core/project_settings.h"
#include "core/script_language.h"
#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

void OVScriptParser::_parse_class(ClassNode* p_class) {
    const int indent = indent_level.back()->get().indent;

    while (true) {
        const Tk::Token token = tokenizer->get_token();
        if (error_set) return;
        if (indent_level.back()->get().indent < indent) {
            p_class->end_line = tokenizer->get_token_line();
            return;
        }
        switch (token) {
            case Tk::TK_CURSOR:
            case Tk::TK_PASS:
                tokenizer->advance(1);
                break;
            case Tk::TK_EOF:
                p_class->end_line = tokenizer->get_token_line();
                return;
            case Tk::TK_ERROR:
                return;
            case Tk::TK_NEWLINE:
                if (!_parse_newline()) {
                    if (!error_set) p_class->end_line = tokenizer->get_token_line();
                    return;
                }
                break;
            case Tk::TK_CONSTANT: {
                const Variant& c = tokenizer->get_token_constant();
                if (c.get_type() != Variant::STRING) {
                    _set_error("Unexpected constant of type: " + String(Variant::get_type_name(c.get_type())));
                    return;
                }
                tokenizer->advance(1);
            } break;
            case Tk::TK_TOOL:
                if (p_class->tool) {
                    _set_error("The \"tool\" keyword can only be present once per script.");
                    return;
                }
                p_class->tool = true;
                tokenizer->advance(1);
                break;
            case Tk::TK_CLASS_NAME:
                _parse_class_name(p_class);
                break;
            case Tk::TK_EXTENDS:
                _parse_extends(p_class);
                if (error_set) return;
                if (!_end_statement()) _set_end_statement_error("extends");
                break;
            case Tk::TK_CLASS:
                _parse_inner_class(p_class);
                break;
            case Tk::TK_SIGNAL:
                _parse_signal(p_class);
                break;
            case Tk::TK_CONST:
                _parse_class_constant(p_class);
                break;
            case Tk::TK_ENUM:
                _parse_enum(p_class);
                break;
            case Tk::TK_FUNC:
            case Tk::TK_STATIC:
            case Tk::TK_VAR:
            case Tk::TK_ONREADY:
            case Tk::TK_REMOTE:
            case Tk::TK_SYNC:
            case Tk::TK_MASTER:
            case Tk::TK_SLAVE:
            case Tk::TK_PUPPET:
            case Tk::TK_REMOTESYNC:
            case Tk::TK_MASTERSYNC:
            case Tk::TK_PUPPETSYNC:
                _parse_member_declaration(p_class);
                break;
            case Tk::TK_EXPORT:
                _parse_export(p_class);
                break;
            default:
                if (token == Tk::TK_IDENTIFIER) {
                    _record_completion(COMPLETION_IDENTIFIER);
                    completion_ident_is_call = false;
                }
                _set_error("Unexpected token: " + String(Tk::get_token_name(token)) + ":" +
                           (token == Tk::TK_IDENTIFIER ? String(tokenizer->get_token_identifier()) : String()));
                return;
        }
    }
}

void OVScriptParser::_parse_class_name(ClassNode* p_class) {
    if (p_class->owner) {
        _set_error("\"class_name\" is only valid for the main class namespace.");
        return;
    }
    if (self_path.begins_with("res://") && self_path.find("::") != -1) {
        _set_error("\"class_name\" isn't allowed in built-in scripts.");
        return;
    }
    if (tokenizer->get_token(1) != Tk::TK_IDENTIFIER) {
        _set_error("\"class_name\" syntax: \"class_name <UniqueName>\"");
        return;
    }
    if (p_class->classname_used) {
        _set_error("\"class_name\" can only be present once per script.");
        return;
    }
    p_class->classname_used = true;
    p_class->name = tokenizer->get_token_identifier(1);
    const String name = p_class->name;

    if (!self_path.empty() && ScriptServer::is_global_class(p_class->name) &&
        ScriptServer::get_global_class_path(name) != self_path) {
        _set_error("Unique global class \"" + name +
                   "\" already exists at path: " + ScriptServer::get_global_class_path(name));
        return;
    }
    if (ClassDB::class_exists(p_class->name)) {
        _set_error("The class \"" + name + "\" shadows a native class.");
        return;
    }
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (settings && settings->has_setting("autoload/" + name)) {
        const String autoload = settings->get_setting("autoload/" + name);
        if (autoload.begins_with("*")) {
            _set_error("The class \"" + name +
                       "\" conflicts with the AutoLoad singleton of the same name, and is therefore redundant. "
                       "Remove the class_name declaration to fix this error.");
            return;
        }
    }

    tokenizer->advance(2);
    if (tokenizer->get_token() == Tk::TK_COMMA) {
        tokenizer->advance(1);
        if (tokenizer->get_token() != Tk::TK_CONSTANT ||
            tokenizer->get_token_constant().get_type() != Variant::STRING) {
            _set_error("The optional parameter after \"class_name\" must be a string constant file path to an icon.");
            return;
        }
        // The icon is checked for shape only; nothing in the tree keeps it.
        tokenizer->advance(1);
    } else if (tokenizer->get_token() == Tk::TK_CONSTANT) {
        _set_error("The class icon must be separated by a comma.");
    }
}

bool OVScriptParser::_check_inner_class_name(ClassNode* p_class, const StringName& p_name) {
    const String name = p_name;
    for (ClassNode* c = p_class; c; c = c->owner) {
        const Map<StringName, ClassNode*>::Element* sub = c->subclass_names.find(p_name);
        if (sub) {
            _set_error("Another class named \"" + name + "\" already exists in this scope (at line " +
                       itos(sub->value()->line) + ").");
            return false;
        }
        const Map<StringName, ClassNode::Constant>::Element* e = c->constant_expressions.find(p_name);
        if (e) {
            _set_error("A constant named \"" + name + "\" already exists in the outer class scope (at line" +
                       itos(e->value().expression->line) + ").");
            return false;
        }
        for (int i = 0; i < c->variables.size(); i++) {
            if (c->variables[i].identifier == p_name) {
                _set_error("A variable named \"" + name + "\" already exists in the outer class scope (at line " +
                           itos(c->variables[i].line) + ").");
                return false;
            }
        }
    }
    return true;
}

void OVScriptParser::_parse_inner_class(ClassNode* p_class) {
    if (tokenizer->get_token(1) != Tk::TK_IDENTIFIER) {
        _set_error("\"class\" syntax: \"class <Name>:\" or \"class <Name> extends <BaseClass>:\"");
        return;
    }
    const StringName name = tokenizer->get_token_identifier(1);
    tokenizer->advance(2);
    if (ClassDB::class_exists(name) || ClassDB::class_exists("_" + String(name))) {
        _set_error("The class \"" + String(name) + "\" shadows a native class.");
        return;
    }
    if (ScriptServer::is_global_class(name)) {
        _set_error("Can't override name of the unique global class \"" + String(name) +
                   "\". It already exists at: " + ScriptServer::get_global_class_path(name));
        return;
    }
    if (!_check_inner_class_name(p_class, name)) return;

    ClassNode* inner = alloc_node<ClassNode>();
    inner->initializer = alloc_node<BlockNode>();
    inner->initializer->parent_class = inner;
    inner->ready = alloc_node<BlockNode>();
    inner->ready->parent_class = inner;
    inner->name = name;
    inner->owner = p_class;
    p_class->subclasses.push_back(inner);
    p_class->subclass_names.insert(name, inner);

    if (tokenizer->get_token() == Tk::TK_EXTENDS) {
        _parse_extends(inner);
        if (error_set) return;
    }
    if (!_enter_indent_block()) {
        _set_error("Indented block expected.");
        return;
    }
    if (!_enter_nesting()) return;
    current_class = inner;
    _parse_class(inner);
    current_class = p_class;
    nesting--;
}

void OVScriptParser::_parse_signal(ClassNode* p_class) {
    tokenizer->advance(1);
    if (!tokenizer->is_token_literal()) {
        _set_error("Expected an identifier after \"signal\".");
        return;
    }
    ClassNode::Signal sig;
    sig.name = tokenizer->get_token_identifier();
    sig.line = tokenizer->get_token_line();
    for (int i = 0; i < current_class->_signals.size(); i++) {
        if (current_class->_signals[i].name == sig.name) {
            _set_error("The signal \"" + String(sig.name) + "\" already exists in this class (at line: " +
                       itos(current_class->_signals[i].line) + ").");
            return;
        }
    }
    tokenizer->advance(1);
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_OPEN) {
        tokenizer->advance(1);
        while (true) {
            while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
            if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) break;
            if (!tokenizer->is_token_literal(0, true)) {
                _set_error("Expected an identifier in a \"signal\" argument.");
                return;
            }
            sig.arguments.push_back(tokenizer->get_token_identifier());
            tokenizer->advance(1);
            while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
            if (tokenizer->get_token() == Tk::TK_COMMA) {
                tokenizer->advance(1);
            } else if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) {
                _set_error("Expected \",\" or \")\" after a \"signal\" parameter identifier.");
                return;
            }
        }
        tokenizer->advance(1);
    }
    p_class->_signals.push_back(sig);
    if (!_end_statement()) _set_end_statement_error("signal");
}

bool OVScriptParser::_check_constant_name(ClassNode* p_class, const StringName& p_name, bool p_is_const) {
    const String name = p_name;
    const Map<StringName, ClassNode::Constant>::Element* e = p_class->constant_expressions.find(p_name);
    if (e) {
        const String line = itos(e->value().expression->line);
        _set_error(p_is_const ? "Constant \"" + name + "\" already exists in this class (at line " + line + ")."
                              : "A constant named \"" + name + "\" already exists in this class (at line " + line +
                                    ").");
        return false;
    }
    for (int i = 0; i < p_class->variables.size(); i++) {
        if (p_class->variables[i].identifier == p_name) {
            _set_error("A variable named \"" + name + "\" already exists in this class (at line " +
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

void OVScriptParser::_parse_class_constant(ClassNode* p_class) {
    ClassNode::Constant constant;
    tokenizer->advance(1);
    if (!tokenizer->is_token_literal(0, true)) {
        _set_error("Expected an identifier for the constant.");
        return;
    }
    const StringName name = tokenizer->get_token_literal();
    const int line = tokenizer->get_token_line();
    if (!_check_constant_name(current_class, name, true)) return;
    tokenizer->advance(1);

    if (tokenizer->get_token() == Tk::TK_COLON) {
        if (tokenizer->get_token(1) == Tk::TK_ASSIGN) {
            constant.type.infer_type = true;
            tokenizer->advance(1);
        } else if (!_parse_type(constant.type)) {
            _set_error("Expected a type for the class constant.");
            return;
        }
    }
    if (tokenizer->get_token() != Tk::TK_ASSIGN) {
        _set_error("Constants must be assigned immediately.");
        return;
    }
    tokenizer->advance(1);
    Node* value = _parse_and_reduce_expression(p_class, true, true);
    if (!value) {
        if (_recover_from_completion()) return;
        return;
    }
    if (value->type != Node::TYPE_CONSTANT) {
        _set_error("Expected a constant expression.", line);
        return;
    }
    value->line = line;
    constant.expression = value;
    p_class->constant_expressions.insert(name, constant);
    if (!_end_statement()) _set_end_statement_error("const");
}

void OVScriptParser::_parse_enum(ClassNode* p_class) {
    const int enum_line = tokenizer->get_token_line();
    tokenizer->advance(1);
    StringName enum_name;
    if (tokenizer->is_token_literal(0, true)) {
        enum_name = tokenizer->get_token_literal();
        if (!_check_constant_name(current_class, enum_name, false)) return;
        tokenizer->advance(1);
    }
    if (tokenizer->get_token() != Tk::TK_CURLY_OPEN) {
        _set_error("Expected \"{\" in the enum declaration.");
        return;
    }
    tokenizer->advance(1);

    int64_t value = -1;
    Dictionary named;
    while (true) {
        while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
        if (tokenizer->get_token() == Tk::TK_CURLY_CLOSE) {
            tokenizer->advance(1);
            break;
        }
        if (!tokenizer->is_token_literal(0, true)) {
            const Tk::Token t = tokenizer->get_token();
            _set_error(t == Tk::TK_EOF ? String("Unexpected end of file.")
                                       : "Unexpected " + String(Tk::get_token_name(t)) + ", expected an identifier.");
            return;
        }
        const StringName key = tokenizer->get_token_literal();
        tokenizer->advance(1);

        ConstantNode* node = nullptr;
        if (tokenizer->get_token() == Tk::TK_ASSIGN) {
            tokenizer->advance(1);
            Node* expr = _parse_and_reduce_expression(p_class, true, true);
            if (!expr) {
                if (_recover_from_completion()) break;
                return;
            }
            if (expr->type != Node::TYPE_CONSTANT) {
                _set_error("Expected a constant expression.");
                return;
            }
            node = static_cast<ConstantNode*>(expr);
            if (node->value.get_type() != Variant::INT) {
                _set_error("Expected an integer value for \"enum\".");
                return;
            }
            value = int64_t(node->value);
        } else {
            // Counting on from the largest written value wraps rather than
            // overflows, as the integers of the language do.
            value = int64_t(uint64_t(value) + 1u);
            node = alloc_node<ConstantNode>();
            node->value = value;
            node->datatype = _type_from_variant(node->value);
        }

        if (tokenizer->get_token() == Tk::TK_COMMA) {
            tokenizer->advance(1);
        } else if (tokenizer->is_token_literal(0, true)) {
            _set_error("Unexpected identifier.");
            return;
        }

        if (enum_name == StringName()) {
            if (!_check_constant_name(current_class, key, false)) return;
            ClassNode::Constant constant;
            constant.expression = node;
            constant.type.has_type = true;
            constant.type.kind = DataType::BUILTIN;
            constant.type.builtin_type = Variant::INT;
            p_class->constant_expressions.insert(key, constant);
        } else {
            named[String(key)] = node->value;
        }
    }

    if (enum_name != StringName()) {
        ConstantNode* node = alloc_node<ConstantNode>();
        node->value = named;
        node->datatype = _type_from_variant(node->value);
        node->line = enum_line;
        ClassNode::Constant constant;
        constant.expression = node;
        constant.type = node->datatype;
        p_class->constant_expressions.insert(enum_name, constant);
    }
    if (!_end_statement()) _set_end_statement_error("enum");
}
