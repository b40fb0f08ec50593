#pragma once

// The method tables of the value types, registered once per test program
// after the name table, as the engine's start-up does, and kept until the
// program ends. `vcall` calls a method by name as scripts do.

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/variant_call.h"
#include "tests/core/variant_setup.h"

namespace orvik::test {

inline void ensure_variant_methods() {
    ensure_variant_setup();
    static bool done = [] {
        register_variant_methods();
        return true;
    }();
    (void)done;
}

class VariantMethodsTestBase : public ::testing::Test {
protected:
    void SetUp() override { ensure_variant_methods(); }
};

// Calls p_method on p_self (changed in place, as scripts see it) with the
// arguments; the call error goes to r_error when given, else it must be OK.
inline Variant vcall(Variant& p_self, const char* p_method, std::initializer_list<Variant> p_args = {},
                     Variant::CallError* r_error = nullptr) {
    const Variant* ptrs[8] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    Variant::CallError err;
    Variant ret = p_self.call(p_method, ptrs, n, err);
    if (r_error) {
        *r_error = err;
    } else {
        EXPECT_EQ(err.error, Variant::CallError::CALL_OK) << p_method;
    }
    return ret;
}

// The same on a copy of a value, for methods that leave their receiver alone.
inline Variant vcall_on(const Variant& p_self, const char* p_method, std::initializer_list<Variant> p_args = {}) {
    Variant self = p_self;
    return vcall(self, p_method, p_args);
}

} // namespace orvik::test
