#pragma once

// The engine-wide named integers that the script languages offer as global
// names: layout, keys and masks, mouse and joypad buttons and axes, MIDI
// message kinds, the Error codes, property hints and usages, method flags,
// and the value types and operators. Readers walk the indices in order and
// build their own maps; the order is stable (saved files store indices).

#include "core/string_name.h"

class GlobalConstants {
public:
    static int get_global_constant_count();
    // Outside the table: an index error is reported and null (or 0) returned.
    static const char* get_global_constant_name(int p_index);
    static int get_global_constant_value(int p_index);
    // No entry carries an enumeration or a documentation flag.
    static StringName get_global_constant_enum(int p_index);
    static bool get_ignore_value_in_docs(int p_index);
};

// Appends every row to the table; core type registration calls it once.
void register_global_constants();
// Empties the table and frees its storage.
void unregister_global_constants();
