#pragma once

// Tests that intern names need the name table once per test program; it
// stays until the program ends, as in the engine.

#include "core/string_name.h"

namespace orvik::test {

inline void ensure_string_names() {
    static bool done = [] {
        StringName::setup();
        return true;
    }();
    (void)done;
}

} // namespace orvik::test
