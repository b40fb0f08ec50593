#pragma once

// Values need the pool-array record table and the name table, both set up
// once per program by the engine's start-up; tests set them up here and
// keep them until the program ends.

#include <gtest/gtest.h>

#include "core/pool_vector.h"
#include "tests/core/string_names_setup.h"

namespace orvik::test {

inline void ensure_variant_setup() {
    static bool done = [] {
        MemoryPool::setup(65536);
        return true;
    }();
    (void)done;
    ensure_string_names();
}

class VariantTestBase : public ::testing::Test {
protected:
    void SetUp() override { ensure_variant_setup(); }
};

} // namespace orvik::test
