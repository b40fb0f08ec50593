// The part of type annotations that parsing needs: reading an annotation,
// the type of a constant value and the default value of a typed variable.

#include "core/class_db.h"
#include "modules/ovscript/ovscript.h"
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

// --- Type texts, compatibility and operator results -----------------------------

String OVScriptParser::DataType::to_string() const {
    if (!has_type) return "var";
    switch (kind) {
        case BUILTIN:
            return builtin_type == Variant::NIL ? String("null") : String(Variant::get_type_name(builtin_type));
        case NATIVE:
            return is_meta_type ? String("OVScriptNativeClass") : String(native_type);
        case SCRIPT:
        case OVSCRIPT: {
            if (kind == OVSCRIPT) {
                const OVScript* ov = Object::cast_to<OVScript>(script_type.ptr());
                if (ov && !ov->get_declared_name().empty()) return ov->get_declared_name();
            }
            if (is_meta_type && script_type.is_valid()) return script_type->get_class();
            if (script_type.is_valid()) {
                if (!script_type->get_name().empty()) return script_type->get_name();
                const String file = script_type->get_path().get_file();
                if (!file.empty()) return file;
            }
            return native_type;
        }
        case CLASS:
            ERR_FAIL_COND_V(!class_type, String());
            if (is_meta_type) return "OVScript";
            if (class_type->name == StringName()) return "self";
            return class_type->name;
        default:
            return "Unresolved";
    }
}

namespace {

// The native class a value of an object type starts from, with its script
// and class node of this file, for the compatibility walk.
struct TypesObjectStart {
    StringName native;
    Ref<Script> script;
    const OVScriptParser::ClassNode* class_node = nullptr;
};

StringName types_known_native(const StringName& p_name) {
    return ClassDB::class_exists(p_name) ? p_name : StringName("_" + String(p_name));
}

} // namespace

bool OVScriptParser::_is_type_compatible(const DataType& p_container, const DataType& p_expression,
                                         bool p_allow_implicit_conversion) const {
    if (!check_types || for_completion) return true;
    if (!p_container.has_type || !p_expression.has_type) return true;
    ERR_FAIL_COND_V(p_container.kind == DataType::UNRESOLVED, false);
    ERR_FAIL_COND_V(p_expression.kind == DataType::UNRESOLVED, false);

    const bool container_builtin = p_container.kind == DataType::BUILTIN;
    const bool expression_builtin = p_expression.kind == DataType::BUILTIN;
    if (container_builtin && expression_builtin) {
        if (p_container.builtin_type == p_expression.builtin_type) return true;
        return p_allow_implicit_conversion &&
               Variant::can_convert_strict(p_expression.builtin_type, p_container.builtin_type);
    }
    if (container_builtin) return p_container.builtin_type == Variant::OBJECT;
    if (expression_builtin) return p_expression.builtin_type == Variant::NIL;

    TypesObjectStart start;
    switch (p_expression.kind) {
        case DataType::NATIVE:
            if (p_container.kind != DataType::NATIVE) return false;
            start.native = p_expression.is_meta_type ? StringName("OVScriptNativeClass") : p_expression.native_type;
            break;
        case DataType::SCRIPT:
        case DataType::OVSCRIPT:
            if (p_container.kind == DataType::CLASS) return false;
            if (p_expression.is_meta_type) {
                start.native = p_expression.script_type.is_valid() ? StringName(p_expression.script_type->get_class())
                                                                   : StringName();
            } else {
                start.script = p_expression.script_type;
                if (start.script.is_valid()) start.native = start.script->get_instance_base_type();
            }
            break;
        default: { // CLASS
            if (p_expression.is_meta_type) {
                start.native = "OVScript";
                break;
            }
            start.class_node = p_expression.class_type;
            const ClassNode* c = start.class_node;
            int guard = 0;
            while (c && c->base_type.kind == DataType::CLASS && c->base_type.class_type && guard++ < 4096)
                c = c->base_type.class_type;
            if (c) {
                start.native = c->base_type.native_type;
                start.script = c->base_type.script_type;
            }
        } break;
    }
    start.native = types_known_native(start.native);

    switch (p_container.kind) {
        case DataType::NATIVE:
            if (p_container.is_meta_type) return ClassDB::is_parent_class(start.native, "OVScriptNativeClass");
            return ClassDB::is_parent_class(start.native, types_known_native(p_container.native_type));
        case DataType::SCRIPT:
        case DataType::OVSCRIPT: {
            if (p_container.is_meta_type) return ClassDB::is_parent_class(start.native, "OVScript");
            if (start.class_node == head && p_container.script_type.is_valid() &&
                p_container.script_type->get_path() == self_path)
                return true;
            Ref<Script> s = start.script;
            int guard = 0;
            while (s.is_valid() && guard++ < 4096) {
                if (s == p_container.script_type) return true;
                s = s->get_base_script();
            }
            return false;
        }
        case DataType::CLASS: {
            if (p_container.is_meta_type) return ClassDB::is_parent_class(start.native, "OVScript");
            if (p_container.class_type == head && start.script.is_valid() && start.script->get_path() == self_path)
                return true;
            const ClassNode* c = start.class_node;
            int guard = 0;
            while (c && guard++ < 4096) {
                if (c == p_container.class_type) return true;
                c = c->base_type.class_type;
            }
            return false;
        }
        default:
            return false;
    }
}

OVScriptParser::DataType OVScriptParser::_get_operation_type(Variant::Operator p_op, const DataType& p_a,
                                                             const DataType& p_b, bool& r_valid) const {
    if (!p_a.has_type || !p_b.has_type) {
        r_valid = true;
        return DataType();
    }
    const Variant::Type a_type = p_a.kind == DataType::BUILTIN ? p_a.builtin_type : Variant::OBJECT;
    const Variant::Type b_type = p_b.kind == DataType::BUILTIN ? p_b.builtin_type : Variant::OBJECT;

    auto sample = [&](Variant::Type p_type, Variant& r_value) {
        if (p_type == Variant::OBJECT) {
            r_value = Ref<Reference>(memnew(Reference));
            return true;
        }
        Variant::CallError err;
        r_value = Variant::construct(p_type, nullptr, 0, err, true);
        return err.error == Variant::CallError::CALL_OK;
    };
    Variant a, b;
    if (!sample(a_type, a) || !sample(b_type, b)) {
        r_valid = false;
        return DataType();
    }
    // No numeric sample is zero, so division and modulo stay valid.
    bool ok = true;
    if (a_type == Variant::INT || a_type == Variant::REAL) Variant::evaluate(Variant::OP_ADD, a, 1, a, ok);
    if (b_type == Variant::INT || b_type == Variant::REAL) Variant::evaluate(Variant::OP_ADD, b, 1, b, ok);
    if (a_type == Variant::STRING && b_type != Variant::ARRAY) a = "%s";

    Variant result;
    Variant::evaluate(p_op, a, b, result, r_valid);
    return r_valid ? _type_from_variant(result) : DataType();
}

OVScriptParser::DataType OVScriptParser::_type_from_ovtype(const OVScriptDataType& p_type) const {
    DataType result;
    if (!p_type.has_type) return result;
    result.has_type = true;
    result.builtin_type = p_type.builtin_type;
    result.native_type = p_type.native_type;
    result.script_type = p_type.script_type_ref.is_valid() ? p_type.script_type_ref : Ref<Script>(p_type.script_type);
    switch (p_type.kind) {
        case OVScriptDataType::BUILTIN:
            result.kind = DataType::BUILTIN;
            break;
        case OVScriptDataType::NATIVE:
            result.kind = DataType::NATIVE;
            break;
        case OVScriptDataType::SCRIPT:
            result.kind = DataType::SCRIPT;
            break;
        case OVScriptDataType::OVSCRIPT:
            result.kind = DataType::OVSCRIPT;
            break;
        case OVScriptDataType::UNINITIALIZED:
            ERR_PRINT("Uninitialized datatype. Please report a bug.");
            break;
    }
    return result;
}
