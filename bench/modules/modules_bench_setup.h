#pragma once
// The modules' benchmarks share one program: the core types are registered
// once for all of them, whichever benchmark runs first.
#include "core/register_core_types.h"

inline void modules_bench_core_types() {
    static const bool done = [] {
        register_core_types();
        return true;
    }();
    (void)done;
}
