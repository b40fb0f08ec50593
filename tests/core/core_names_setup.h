#pragma once

// Member access by name and object iteration compare against the table of
// core names; tests that reach them create it once and keep it, as the
// engine does between start-up and shutdown.

#include "core/core_string_names.h"
#include "tests/core/variant_setup.h"

namespace orvik::test {

class CoreNamesTestBase : public VariantTestBase {
protected:
    void SetUp() override {
        VariantTestBase::SetUp();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
    }
};

} // namespace orvik::test
