// "export" in front of a member variable: the bare form, the clause
// «export(type, hint...)» with every hint form, and the published property
// record it leaves on the member.

#include <atomic>

#include "core/class_db.h"
#include "core/error_macros.h"
#include "core/resource.h"
#include "modules/ovscript/ovscript_parser.h"

using Tk = OVScriptTokenizer;

namespace {

// The bare flags form is deprecated; the notice is printed once per
// process. Parsers run on several threads, so the flag is atomic.
std::atomic<bool> export_flags_notice_shown{false};

void export_print_flags_notice() {
    if (export_flags_notice_shown.exchange(true)) return;
    _err_print_error("_parse_class", "modules/ovscript/ovscript_parser.cpp", __LINE__,
                     "This method has been deprecated and will be removed in the future.",
                     "Exporting bit flags hint requires string constants.", ERR_HANDLER_WARNING);
}

bool export_is_string_constant(const OVScriptTokenizer* p_tokenizer) {
    return p_tokenizer->get_token() == Tk::TK_CONSTANT &&
           p_tokenizer->get_token_constant().get_type() == Variant::STRING;
}

} // namespace

void OVScriptParser::_export_skip() {
    tokenizer->advance(1);
    while (tokenizer->get_token() == Tk::TK_NEWLINE) tokenizer->advance(1);
}

bool OVScriptParser::_export_error(const String& p_message) {
    current_export = PropertyInfo();
    _set_error(p_message);
    return false;
}

bool OVScriptParser::_export_is_identifier(const char* p_name) const {
    return tokenizer->get_token() == Tk::TK_IDENTIFIER && String(tokenizer->get_token_identifier()) == p_name;
}

void OVScriptParser::_parse_export(ClassNode* p_class) {
    tokenizer->advance(1);
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_OPEN && !_parse_export_clause(p_class)) return;
    switch (tokenizer->get_token()) {
        case Tk::TK_VAR:
        case Tk::TK_ONREADY:
        case Tk::TK_REMOTE:
        case Tk::TK_MASTER:
        case Tk::TK_PUPPET:
        case Tk::TK_SLAVE:
        case Tk::TK_SYNC:
        case Tk::TK_REMOTESYNC:
        case Tk::TK_MASTERSYNC:
        case Tk::TK_PUPPETSYNC:
            return;
        default:
            _export_error("Expected \"var\", \"onready\", \"remote\", \"master\", \"puppet\", \"sync\", \"remotesync\", "
                          "\"mastersync\", \"puppetsync\".");
    }
}

bool OVScriptParser::_parse_export_clause(ClassNode* p_class) {
    _export_skip();
    parenthesis++;
    bool is_array = false;
    String element_prefix;
    while (tokenizer->get_token() == Tk::TK_BUILT_IN_TYPE && tokenizer->get_token_type() == Variant::ARRAY &&
           tokenizer->get_token(1) == Tk::TK_COMMA) {
        tokenizer->advance(2);
        if (is_array) element_prefix += itos(Variant::ARRAY) + ":";
        is_array = true;
    }

    bool ok;
    if (tokenizer->get_token() == Tk::TK_BUILT_IN_TYPE)
        ok = _parse_export_builtin(p_class, tokenizer->get_token_type());
    else
        ok = _parse_export_constant(p_class);
    if (!ok) return false;

    if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE)
        return _export_error("Expected \")\" or \",\" after the export hint.");
    tokenizer->advance(1);
    parenthesis--;
    if (is_array) {
        String text = element_prefix + itos(current_export.type);
        if (current_export.hint != PROPERTY_HINT_NONE) text += "/" + itos(current_export.hint);
        current_export.hint_string = text + ":" + current_export.hint_string;
        current_export.hint = PROPERTY_HINT_TYPE_STRING;
        current_export.type = Variant::ARRAY;
    }
    return true;
}

bool OVScriptParser::_parse_export_builtin(ClassNode* p_class, Variant::Type p_type) {
    if (p_type == Variant::NIL) return _export_error("Can't export null type.");
    if (p_type == Variant::OBJECT) return _export_error("Can't export raw object type.");
    current_export.type = p_type;
    current_export.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
    _export_skip();
    if (tokenizer->get_token() != Tk::TK_COMMA) return true;
    _export_skip();

    switch (p_type) {
        case Variant::INT:
            if (_export_is_identifier("FLAGS")) return _parse_export_flags();
            if (!_parse_export_layers()) return false;
            if (current_export.hint != PROPERTY_HINT_NONE) return true;
            if (export_is_string_constant(tokenizer)) return _parse_export_string_list(false);
            return _parse_export_numeric();
        case Variant::REAL:
            return _parse_export_numeric();
        case Variant::STRING:
            if (export_is_string_constant(tokenizer)) return _parse_export_string_list(false);
            return _parse_export_path(p_class);
        case Variant::COLOR:
            if (_export_is_identifier("RGB")) {
                current_export.hint = PROPERTY_HINT_COLOR_NO_ALPHA;
            } else if (!_export_is_identifier("RGBA")) {
                return _export_error("Color type hint expects RGB or RGBA as hints.");
            }
            _export_skip();
            return true;
        default:
            return _export_error("Type \"" + String(Variant::get_type_name(p_type)) + "\" can't take hints.");
    }
}

// Enumeration items (p_flags false) or named bit flags (p_flags true): a
// list of string constants up to the closing parenthesis.
bool OVScriptParser::_parse_export_string_list(bool p_flags) {
    current_export.hint = p_flags ? PROPERTY_HINT_FLAGS : PROPERTY_HINT_ENUM;
    const String what = p_flags ? "named bit flags" : "enumeration";
    bool first = true;
    while (true) {
        if (!export_is_string_constant(tokenizer))
            return _export_error("Expected a string constant in the " + what + " hint.");
        if (!first) current_export.hint_string += ",";
        first = false;
        current_export.hint_string += String(tokenizer->get_token_constant()).xml_escape();
        _export_skip();
        if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) return true;
        if (tokenizer->get_token() != Tk::TK_COMMA)
            return _export_error("Expected \")\" or \",\" in the " + what + " hint.");
        _export_skip();
    }
}

bool OVScriptParser::_parse_export_flags() {
    _export_skip();
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
        export_print_flags_notice();
        return true;
    }
    if (tokenizer->get_token() != Tk::TK_COMMA) return _export_error("Expected \",\" in the bit flags hint.");
    _export_skip();
    return _parse_export_string_list(true);
}

bool OVScriptParser::_parse_export_layers() {
    static const struct {
        const char* name;
        PropertyHint hint;
        const char* text;
    } layers[] = {
        {"LAYERS_2D_RENDER", PROPERTY_HINT_LAYERS_2D_RENDER, "2D render"},
        {"LAYERS_2D_PHYSICS", PROPERTY_HINT_LAYERS_2D_PHYSICS, "2D physics"},
        {"LAYERS_2D_NAVIGATION", PROPERTY_HINT_LAYERS_2D_NAVIGATION, "2D navigation"},
        {"LAYERS_3D_RENDER", PROPERTY_HINT_LAYERS_3D_RENDER, "3D render"},
        {"LAYERS_3D_PHYSICS", PROPERTY_HINT_LAYERS_3D_PHYSICS, "3D physics"},
        {"LAYERS_3D_NAVIGATION", PROPERTY_HINT_LAYERS_3D_NAVIGATION, "3D navigation"},
    };
    for (const auto& layer : layers) {
        if (!_export_is_identifier(layer.name)) continue;
        _export_skip();
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE)
            return _export_error("Expected \")\" in the layers " + String(layer.text) + " hint.");
        current_export.hint = layer.hint;
        return true;
    }
    return true;
}

// An optional minus and an integer or real constant; false when the
// current token starts no number.
bool OVScriptParser::_parse_export_number(String& r_text) {
    double sign = 1.0;
    if (tokenizer->get_token() == Tk::TK_SUB) {
        sign = -1.0;
        _export_skip();
    }
    if (tokenizer->get_token() != Tk::TK_CONSTANT) return false;
    const Variant& c = tokenizer->get_token_constant();
    if (c.get_type() != Variant::INT && c.get_type() != Variant::REAL) return false;
    r_text = rtos(double(c) * sign);
    _export_skip();
    return true;
}

bool OVScriptParser::_parse_export_numeric() {
    if (_export_is_identifier("EASE")) {
        current_export.hint = PROPERTY_HINT_EXP_EASING;
        _export_skip();
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) return _export_error("Expected \")\" in the hint.");
        return true;
    }
    current_export.hint = PROPERTY_HINT_RANGE;
    if (_export_is_identifier("EXP")) {
        current_export.hint = PROPERTY_HINT_EXP_RANGE;
        _export_skip();
        if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) return true;
        if (tokenizer->get_token() != Tk::TK_COMMA)
            return _export_error("Expected \")\" or \",\" in the exponential range hint.");
        _export_skip();
    }
    String number;
    if (!_parse_export_number(number)) return _export_error("Expected a range in the numeric hint.");
    current_export.hint_string = number;
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
        current_export.hint_string = "0," + number;
        return true;
    }
    if (tokenizer->get_token() != Tk::TK_COMMA)
        return _export_error("Expected \",\" or \")\" in the numeric range hint.");
    _export_skip();
    if (!_parse_export_number(number))
        return _export_error("Expected a number as upper bound in the numeric range hint.");
    current_export.hint_string += "," + number;
    if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) return true;
    if (tokenizer->get_token() != Tk::TK_COMMA)
        return _export_error("Expected \",\" or \")\" in the numeric range hint.");
    _export_skip();
    if (!_parse_export_number(number)) return _export_error("Expected a number as step in the numeric range hint.");
    current_export.hint_string += "," + number;
    return true;
}

bool OVScriptParser::_parse_export_global(ClassNode* p_class) {
    if (!p_class->tool) return _export_error("Global filesystem hints may only be used in tool scripts.");
    _export_skip();
    return true;
}

bool OVScriptParser::_parse_export_path(ClassNode* p_class) {
    if (_export_is_identifier("DIR")) {
        _export_skip();
        current_export.hint = PROPERTY_HINT_DIR;
        if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) return true;
        if (tokenizer->get_token() != Tk::TK_COMMA) return _export_error("Expected \")\" or \",\" in the hint.");
        _export_skip();
        if (!_export_is_identifier("GLOBAL"))
            return _export_error("Expected \"GLOBAL\" after comma in the directory hint.");
        if (!_parse_export_global(p_class)) return false;
        current_export.hint = PROPERTY_HINT_GLOBAL_DIR;
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) return _export_error("Expected \")\" in the hint.");
        return true;
    }
    if (_export_is_identifier("FILE")) {
        _export_skip();
        current_export.hint = PROPERTY_HINT_FILE;
        if (tokenizer->get_token() == Tk::TK_COMMA) {
            _export_skip();
            bool global = false;
            if (_export_is_identifier("GLOBAL")) {
                if (!_parse_export_global(p_class)) return false;
                current_export.hint = PROPERTY_HINT_GLOBAL_FILE;
                global = true;
                if (tokenizer->get_token() == Tk::TK_COMMA) {
                    _export_skip();
                } else if (tokenizer->get_token() == Tk::TK_PARENTHESIS_CLOSE) {
                    return true;
                } else {
                    return _export_error("Expected \")\" or \",\" in the hint.");
                }
            }
            if (!export_is_string_constant(tokenizer))
                return _export_error(global ? "Expected string constant with filter."
                                            : "Expected \"GLOBAL\" or string constant with filter.");
            current_export.hint_string = tokenizer->get_token_constant();
            _export_skip();
        }
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) return _export_error("Expected \")\" in the hint.");
        return true;
    }
    if (_export_is_identifier("MULTILINE")) {
        _export_skip();
        current_export.hint = PROPERTY_HINT_MULTILINE_TEXT;
        if (tokenizer->get_token() != Tk::TK_PARENTHESIS_CLOSE) return _export_error("Expected \")\" in the hint.");
    }
    return true;
}

// A clause that names no built-in type: a native resource class or a
// named enum of the class.
bool OVScriptParser::_parse_export_constant(ClassNode* p_class) {
    // An engine class name stands for its native class: a resource class is
    // exported as such, any other class is refused.
    if (tokenizer->get_token() == Tk::TK_IDENTIFIER && ClassDB::class_exists(tokenizer->get_token_identifier()) &&
        !p_class->constant_expressions.has(tokenizer->get_token_identifier())) {
        const StringName native = tokenizer->get_token_identifier();
        if (!ClassDB::is_parent_class(native, "Resource"))
            return _export_error("The export hint isn't a resource type.");
        tokenizer->advance(1);
        current_export.type = Variant::OBJECT;
        current_export.hint = PROPERTY_HINT_RESOURCE_TYPE;
        current_export.hint_string = native;
        current_export.class_name = native;
        current_export.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
        return true;
    }

    parenthesis++;
    Node* value = _parse_and_reduce_expression(p_class, true, true);
    if (!value) {
        _recover_from_completion();
        return false;
    }
    parenthesis--;
    if (value->type != Node::TYPE_CONSTANT) return _export_error("Expected a constant expression.");
    const Variant& constant = static_cast<ConstantNode*>(value)->value;
    // Engine classes were taken above; any other object is no resource type.
    if (constant.get_type() == Variant::OBJECT) return _export_error("The export hint isn't a resource type.");
    if (constant.get_type() != Variant::DICTIONARY) return _export_error("Expected type for export.");

    bool is_flags = false;
    if (tokenizer->get_token() == Tk::TK_COMMA) {
        _export_skip();
        if (!_export_is_identifier("FLAGS")) return _export_error("Expected \"FLAGS\" after comma.");
        _export_skip();
        is_flags = true;
    }
    current_export.hint = is_flags ? PROPERTY_HINT_FLAGS : PROPERTY_HINT_ENUM;
    current_export.type = Variant::INT;
    current_export.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
    const Dictionary entries = constant;
    const Array keys = entries.keys();
    bool first = true;
    for (int i = 0; i < keys.size(); i++) {
        const Variant value_of = entries[keys[i]];
        if (value_of.get_type() != Variant::INT) continue;
        if (!first) current_export.hint_string += ",";
        first = false;
        current_export.hint_string += String(keys[i]).capitalize().xml_escape();
        if (!is_flags) current_export.hint_string += ":" + String(value_of).xml_escape();
    }
    return true;
}

bool OVScriptParser::_export_from_type(ClassNode::Member& r_member) {
    const DataType& type = r_member.data_type;
    if (type.kind == DataType::BUILTIN) {
        r_member._export.type = type.builtin_type;
        r_member._export.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
        return true;
    }
    if (type.kind == DataType::NATIVE && ClassDB::is_parent_class(type.native_type, "Resource")) {
        r_member._export.type = Variant::OBJECT;
        r_member._export.hint = PROPERTY_HINT_RESOURCE_TYPE;
        r_member._export.hint_string = type.native_type;
        r_member._export.class_name = type.native_type;
        r_member._export.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
        return true;
    }
    _set_error("Invalid export type. Only built-in and native resource types can be exported.", r_member.line);
    return false;
}

bool OVScriptParser::_export_from_value(ClassNode::Member& r_member, Node* p_value) {
    if (p_value->type != Node::TYPE_CONSTANT) {
        _set_error("Type-less export needs a constant expression assigned to infer type.");
        return false;
    }
    const Variant& value = static_cast<ConstantNode*>(p_value)->value;
    if (value.get_type() == Variant::NIL) {
        _set_error("Can't accept a null constant expression for inferring export type.");
        return false;
    }
    if (!_reduce_export_var_type(value, r_member.line)) return false;
    r_member._export.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
    r_member._export.type = value.get_type();
    if (value.get_type() == Variant::OBJECT) {
        const Object* obj = value;
        r_member._export.hint = PROPERTY_HINT_RESOURCE_TYPE;
        r_member._export.hint_string = obj ? String(obj->get_class()) : String();
    }
    return true;
}

bool OVScriptParser::_reduce_export_var_type(const Variant& p_value, int p_line) {
    if (p_value.get_type() == Variant::ARRAY) {
        const Array items = p_value;
        for (int i = 0; i < items.size(); i++)
            if (!_reduce_export_var_type(items[i], p_line)) return false;
        return true;
    }
    if (p_value.get_type() == Variant::DICTIONARY) {
        const Dictionary entries = p_value;
        const Array values = entries.values();
        for (int i = 0; i < values.size(); i++)
            if (!_reduce_export_var_type(values[i], p_line)) return false;
        return true;
    }
    const DataType type = _type_from_variant(p_value);
    if (type.kind == DataType::BUILTIN && type.has_type) return true;
    if (type.kind == DataType::NATIVE && ClassDB::is_parent_class(type.native_type, "Resource")) return true;
    _set_error("Invalid export type. Only built-in and native resource types can be exported.", p_line);
    return false;
}
