#pragma once

// The reserved names that objects compare against on every call, set and
// get. Once the core name table exists they are compared by identity; a
// program that never made the table (a small tool, early start-up) still
// gets the same answers, at the price of interning the text.

#include "core/core_string_names.h"

namespace object_names {

inline bool is(const StringName& p_name, StringName CoreStringNames::*p_member, const char* p_text) {
    const CoreStringNames* names = CoreStringNames::get_singleton();
    return names ? p_name == names->*p_member : p_name == StringName(p_text);
}

inline bool is_free(const StringName& p_name) { return is(p_name, &CoreStringNames::_free, "free"); }
inline bool is_script(const StringName& p_name) { return is(p_name, &CoreStringNames::_script, "script"); }
inline bool is_meta(const StringName& p_name) { return is(p_name, &CoreStringNames::_meta, "__meta__"); }

inline StringName script_changed() {
    const CoreStringNames* names = CoreStringNames::get_singleton();
    return names ? names->script_changed : StringName("script_changed");
}

} // namespace object_names
