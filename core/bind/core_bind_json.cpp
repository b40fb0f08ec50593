#include "core/bind/core_bind_json.h"

#include "core/class_db.h"
#include "core/io/json.h"
#include "core/singleton_slot.h"

_JSON::_JSON() {
    singleton_claim(singleton, this);
}

_JSON::~_JSON() {
    singleton_release(singleton, this);
}

String _JSON::print(const Variant& p_value, const String& p_indent, bool p_sort_keys) {
    return JSON::print(p_value, p_indent, p_sort_keys);
}

Ref<JSONParseResult> _JSON::parse(const String& p_json) {
    Ref<JSONParseResult> result;
    result.instance();
    Variant value;
    String error_string;
    int error_line = -1;
    const Error err = JSON::parse(p_json, value, error_string, error_line);
    result->set_error(err);
    result->set_result(value);
    result->set_error_string(error_string);
    result->set_error_line(error_line);
    if (err != OK) {
        ERR_PRINT(vformat("Error parsing JSON at line %s: %s", error_line, error_string));
    }
    return result;
}

void _JSON::_bind_methods() {
    ClassDB::bind_method("print", &_JSON::print, "", false);
    ClassDB::bind_method("parse", &_JSON::parse);
}
