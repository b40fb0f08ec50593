#include "modules/ovscript/ovscript_tokenizer.h"

#include "core/error_macros.h"

const char* OVScriptTokenizer::token_names[TK_MAX] = {
    "Empty", "Identifier", "Constant", "Self", "Built-In Type", "Built-In Func", "In", "'=='", "'!='", "'<'",
    "'<='", "'>'", "'>='", "'and'", "'or'", "'not'", "'+'", "'-'", "'*'", "'/'", "'%'", "'<<'", "'>>'", "'='",
    "'+='", "'-='", "'*='", "'/='", "'%='", "'<<='", "'>>='", "'&='", "'|='", "'^='", "'&'", "'|'", "'^'", "'~'",
    "if", "elif", "else", "for", "while", "break", "continue", "pass", "return", "match", "func", "class",
    "class_name", "extends", "is", "onready", "tool", "static", "export", "setget", "const", "var", "as", "void",
    "enum", "preload", "assert", "yield", "signal", "breakpoint", "rpc", "sync", "master", "puppet", "slave",
    "remotesync", "mastersync", "puppetsync", "'['", "']'", "'{'", "'}'", "'('", "')'", "','", "';'", "'.'",
    "'?'", "':'", "'$'", "'->'", "'\\n'", "PI", "TAU", "_", "INF", "NAN", "Error", "EOF", "Cursor",
};

const OVScriptTokenizer::KeywordEntry OVScriptTokenizer::_keyword_list[] = {
    {"in", TK_IN},
    {"not", TK_NOT},
    {"or", TK_OR},
    {"and", TK_AND},
    {"func", TK_FUNC},
    {"class", TK_CLASS},
    {"class_name", TK_CLASS_NAME},
    {"extends", TK_EXTENDS},
    {"is", TK_IS},
    {"onready", TK_ONREADY},
    {"tool", TK_TOOL},
    {"static", TK_STATIC},
    {"export", TK_EXPORT},
    {"setget", TK_SETGET},
    {"var", TK_VAR},
    {"as", TK_AS},
    {"void", TK_VOID},
    {"preload", TK_PRELOAD},
    {"assert", TK_ASSERT},
    {"yield", TK_YIELD},
    {"signal", TK_SIGNAL},
    {"breakpoint", TK_BREAKPOINT},
    {"remote", TK_REMOTE},
    {"master", TK_MASTER},
    {"slave", TK_SLAVE},
    {"puppet", TK_PUPPET},
    {"sync", TK_SYNC},
    {"remotesync", TK_REMOTESYNC},
    {"mastersync", TK_MASTERSYNC},
    {"puppetsync", TK_PUPPETSYNC},
    {"const", TK_CONST},
    {"enum", TK_ENUM},
    {"if", TK_IF},
    {"elif", TK_ELIF},
    {"else", TK_ELSE},
    {"for", TK_FOR},
    {"while", TK_WHILE},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"return", TK_RETURN},
    {"match", TK_MATCH},
    {"pass", TK_PASS},
    {"self", TK_SELF},
    {"PI", TK_CONST_PI},
    {"TAU", TK_CONST_TAU},
    {"_", TK_WILDCARD},
    {"INF", TK_CONST_INF},
    {"NAN", TK_CONST_NAN},
    {nullptr, TK_ERROR},
};

const OVScriptTokenizer::TypeEntry OVScriptTokenizer::_type_list[] = {
    {"bool", Variant::BOOL},
    {"int", Variant::INT},
    {"float", Variant::REAL},
    {"String", Variant::STRING},
    {"Vector2", Variant::VECTOR2},
    {"Rect2", Variant::RECT2},
    {"Transform2D", Variant::TRANSFORM2D},
    {"Vector3", Variant::VECTOR3},
    {"AABB", Variant::AABB},
    {"Plane", Variant::PLANE},
    {"Quat", Variant::QUAT},
    {"Basis", Variant::BASIS},
    {"Transform", Variant::TRANSFORM},
    {"Color", Variant::COLOR},
    {"RID", Variant::RID},
    {"Object", Variant::OBJECT},
    {"NodePath", Variant::NODE_PATH},
    {"Dictionary", Variant::DICTIONARY},
    {"Array", Variant::ARRAY},
    {"PoolByteArray", Variant::POOL_BYTE_ARRAY},
    {"PoolIntArray", Variant::POOL_INT_ARRAY},
    {"PoolRealArray", Variant::POOL_REAL_ARRAY},
    {"PoolStringArray", Variant::POOL_STRING_ARRAY},
    {"PoolVector2Array", Variant::POOL_VECTOR2_ARRAY},
    {"PoolVector3Array", Variant::POOL_VECTOR3_ARRAY},
    {"PoolColorArray", Variant::POOL_COLOR_ARRAY},
    {nullptr, Variant::VARIANT_MAX},
};

const char* OVScriptTokenizer::get_token_name(Token p_token) {
    if (unsigned(p_token) >= unsigned(TK_MAX)) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, int64_t(p_token), TK_MAX, "p_token", "TK_MAX");
        return "<error>";
    }
    return token_names[p_token];
}

bool OVScriptTokenizer::is_token_literal(int p_offset, bool variable_safe) const {
    switch (get_token(p_offset)) {
        case TK_IDENTIFIER:
            return true;
        case TK_CONSTANT: {
            const Variant::Type t = get_token_constant(p_offset).get_type();
            return t == Variant::NIL || t == Variant::BOOL;
        }
        case TK_SELF:
        case TK_BUILT_IN_TYPE:
        case TK_BUILT_IN_FUNC:
        case TK_IN:
        case TK_IF:
        case TK_ELIF:
        case TK_ELSE:
        case TK_FOR:
        case TK_WHILE:
        case TK_BREAK:
        case TK_CONTINUE:
        case TK_PASS:
        case TK_RETURN:
        case TK_MATCH:
        case TK_FUNC:
        case TK_CLASS:
        case TK_EXTENDS:
        case TK_CONST:
        case TK_VAR:
        case TK_ENUM:
        case TK_PRELOAD:
        case TK_ASSERT:
        case TK_YIELD:
        case TK_CONST_PI:
        case TK_CONST_TAU:
        case TK_WILDCARD:
        case TK_CONST_INF:
        case TK_CONST_NAN:
        case TK_ERROR:
            return !variable_safe;
        case TK_ONREADY:
        case TK_TOOL:
        case TK_STATIC:
        case TK_EXPORT:
        case TK_SETGET:
        case TK_SIGNAL:
        case TK_REMOTE:
        case TK_SYNC:
        case TK_MASTER:
        case TK_PUPPET:
        case TK_REMOTESYNC:
        case TK_MASTERSYNC:
        case TK_PUPPETSYNC:
            return true;
        default:
            return false;
    }
}

StringName OVScriptTokenizer::get_token_literal(int p_offset) const {
    const Token token = get_token(p_offset);
    switch (token) {
        case TK_IDENTIFIER:
            return get_token_identifier(p_offset);
        case TK_CONSTANT: {
            const Variant value = get_token_constant(p_offset);
            if (value.get_type() == Variant::NIL) return "null";
            if (value.get_type() == Variant::BOOL) return bool(value) ? "true" : "false";
            break;
        }
        case TK_BUILT_IN_TYPE: {
            const Variant::Type type = get_token_type(p_offset);
            for (int i = 0; _type_list[i].text; i++) {
                if (_type_list[i].type == type) return _type_list[i].text;
            }
            break;
        }
        case TK_BUILT_IN_FUNC:
            return OVScriptFunctions::get_func_name(get_token_built_in_func(p_offset));
        case TK_AND:
        case TK_OR:
            break; // may have been written "&&" or "||"
        default:
            for (int i = 0; _keyword_list[i].text; i++) {
                if (_keyword_list[i].token == token) return _keyword_list[i].text;
            }
            break;
    }
    ERR_FAIL_V_MSG("", "Failed to get token literal.");
}
