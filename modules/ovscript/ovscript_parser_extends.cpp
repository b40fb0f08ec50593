// Reading an "extends" clause: what was written (a path, dotted class
// names, or both) is recorded for the inheritance pass to resolve.

#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

void OVScriptParser::_parse_extends(ClassNode* p_class) {
    if (p_class->extends_used) {
        _set_error("\"extends\" can only be present once per script.");
        return;
    }
    if (!p_class->constant_expressions.empty() || !p_class->subclasses.empty() || !p_class->functions.empty() ||
        !p_class->variables.empty()) {
        _set_error("\"extends\" must be used before anything else.");
        return;
    }
    p_class->extends_used = true;
    tokenizer->advance(1);

    if (tokenizer->get_token() == Tk::TK_BUILT_IN_TYPE && tokenizer->get_token_type() == Variant::OBJECT) {
        p_class->extends_class.push_back(Variant::get_type_name(Variant::OBJECT));
        tokenizer->advance(1);
        return;
    }
    if (tokenizer->get_token() == Tk::TK_CONSTANT) {
        const Variant& constant = tokenizer->get_token_constant();
        if (constant.get_type() != Variant::STRING) {
            _set_error("\"extends\" constant must be a string.");
            return;
        }
        p_class->extends_file = String(constant);
        String path = constant;
        if (path.is_rel_path()) path = base_path.plus_file(path).simplify_path();
        dependencies.push_back(path);
        tokenizer->advance(1);
        if (tokenizer->get_token() != Tk::TK_PERIOD) return;
        tokenizer->advance(1);
    }

    while (true) {
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_IDENTIFIER) {
            p_class->extends_class.push_back(tokenizer->get_token_identifier());
        } else if (t != Tk::TK_PERIOD && t != Tk::TK_CURSOR) {
            _set_error("Invalid \"extends\" syntax, expected string constant (path) and/or identifier (parent class).");
            return;
        }
        tokenizer->advance(1);
        const Tk::Token next = tokenizer->get_token();
        if (next == Tk::TK_IDENTIFIER || next == Tk::TK_PERIOD) continue;
        if (next == Tk::TK_CURSOR) {
            _record_completion(COMPLETION_EXTENDS);
            completion_ident_is_call = false;
        }
        return;
    }
}
