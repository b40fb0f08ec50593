// The part of type annotations that parsing needs: reading an annotation,
// the type of a constant value and the default value of a typed variable.

#include "core/class_db.h"
#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

bool OVScriptParser::_parse_type(DataType& r_type, bool p_can_be_void) {
    tokenizer->advance(1);
    r_type.has_type = true;

    auto record_hint = [&](const StringName& p_cursor) {
        completion_cursor = p_cursor;
        completion_argument_index = 0;
        _record_completion(COMPLETION_TYPE_HINT);
        completion_ident_is_call = p_can_be_void;
    };

    if (tokenizer->get_token() == Tk::TK_CURSOR) {
        record_hint(StringName());
        tokenizer->advance(1);
    }

    bool can_index = false;
    switch (tokenizer->get_token()) {
        case Tk::TK_BUILT_IN_TYPE:
            r_type.builtin_type = tokenizer->get_token_type();
            if (r_type.builtin_type == Variant::OBJECT) {
                r_type.kind = DataType::NATIVE;
                r_type.native_type = "Object";
            } else {
                r_type.kind = DataType::BUILTIN;
            }
            break;
        case Tk::TK_VOID:
            if (!p_can_be_void) return false;
            r_type.kind = DataType::BUILTIN;
            r_type.builtin_type = Variant::NIL;
            break;
        case Tk::TK_IDENTIFIER:
            r_type.native_type = tokenizer->get_token_identifier();
            if (ClassDB::class_exists(r_type.native_type) || ClassDB::class_exists("_" + String(r_type.native_type))) {
                r_type.kind = DataType::NATIVE;
            } else {
                r_type.kind = DataType::UNRESOLVED;
                can_index = true;
            }
            break;
        default:
            return false;
    }
    tokenizer->advance(1);

    if (tokenizer->get_token() == Tk::TK_CURSOR) {
        record_hint(r_type.native_type);
        tokenizer->advance(1);
    }
    if (!can_index) return true;

    // An unresolved name may go on with inner-class parts: A.B.C.
    String full_name = r_type.native_type;
    bool last_was_name = true;
    while (true) {
        const Tk::Token t = tokenizer->get_token();
        if (t == Tk::TK_PERIOD) {
            if (!last_was_name) {
                _set_error("Unexpected \".\".");
                return false;
            }
            last_was_name = false;
            tokenizer->advance(1);
        } else if (t == Tk::TK_IDENTIFIER || t == Tk::TK_CURSOR) {
            if (last_was_name) {
                _set_error("Unexpected identifier.");
                return false;
            }
            StringName part;
            const bool completion = _get_completable_identifier(COMPLETION_TYPE_HINT_INDEX, part);
            if (part == StringName()) part = "@temp";
            full_name += "." + String(part);
            if (completion) completion_cursor = full_name;
            last_was_name = true;
        } else {
            break;
        }
    }
    if (tokenizer->get_token(-1) == Tk::TK_PERIOD) {
        _set_error("Expected a subclass identifier.");
        return false;
    }
    r_type.native_type = full_name;
    return true;
}

OVScriptParser::DataType OVScriptParser::_type_from_variant(const Variant& p_value) const {
    DataType result;
    if (p_value.get_type() != Variant::OBJECT) {
        result.has_type = true;
        result.is_constant = true;
        result.kind = DataType::BUILTIN;
        result.builtin_type = p_value.get_type();
        return result;
    }
    Object* obj = p_value;
    if (!obj) return DataType();

    result.has_type = true;
    result.is_constant = true;
    result.builtin_type = Variant::OBJECT;
    result.native_type = obj->get_class_name();
    Ref<Script> scr;
    if (Script* as_script = Object::cast_to<Script>(obj)) {
        result.is_meta_type = true;
        scr = Ref<Script>(as_script);
    } else {
        scr = obj->get_script();
    }
    if (scr.is_valid()) {
        result.script_type = scr;
        result.kind = scr->is_class("OVScript") ? DataType::OVSCRIPT : DataType::SCRIPT;
        result.native_type = scr->get_instance_base_type();
    } else {
        result.kind = DataType::NATIVE;
    }
    return result;
}

OVScriptParser::Node* OVScriptParser::_get_default_value_for_type(const DataType& p_type, int p_line) {
    Node* result;
    if (p_type.has_type && p_type.kind == DataType::BUILTIN && p_type.builtin_type != Variant::NIL &&
        p_type.builtin_type != Variant::OBJECT) {
        if (p_type.builtin_type == Variant::ARRAY) {
            result = alloc_node<ArrayNode>();
        } else if (p_type.builtin_type == Variant::DICTIONARY) {
            result = alloc_node<DictionaryNode>();
        } else {
            ConstantNode* c = alloc_node<ConstantNode>();
            Variant::CallError err;
            c->value = Variant::construct(p_type.builtin_type, nullptr, 0, err);
            c->datatype = _type_from_variant(c->value);
            result = c;
        }
    } else {
        result = alloc_node<ConstantNode>();
    }
    result->line = p_line;
    return result;
}
