#pragma once

// Object tests compare against the core name table as the engine does
// between start-up and shutdown. Each suite makes the table and frees it
// when it ends, so no later test (one that forks, say) inherits it.

#include "core/core_string_names.h"
#include "tests/core/variant_setup.h"

namespace orvik::test {

class ObjectNamesTestBase : public VariantTestBase {
protected:
    static void SetUpTestSuite() {
        ensure_variant_setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
    }
    static void TearDownTestSuite() { CoreStringNames::free(); }
};

} // namespace orvik::test
