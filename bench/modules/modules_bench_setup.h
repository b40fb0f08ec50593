#pragma once
// The modules' benchmarks share one program: the core types are registered
// once for all of them, whichever benchmark runs first.
#include "core/register_core_types.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/register_types.h"

inline void modules_bench_core_types() {
    static const bool done = [] {
        register_core_types();
        return true;
    }();
    (void)done;
}

// The script language, once for every benchmark that runs scripts or loads
// them (its registration is not repeatable).
inline void modules_bench_ovscript_language() {
    static const bool done = [] {
        modules_bench_core_types();
        register_ovscript_types();
        OVScriptLanguage::get_singleton()->init();
        return true;
    }();
    (void)done;
}
