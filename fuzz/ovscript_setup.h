#pragma once

// The fuzz targets of the language share one set-up: the engine's core
// start-up, the language with its global table, and files served from
// memory, so that no real file is read or written.

#include "core/io/file_access_memory.h"
#include "core/register_core_types.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/register_types.h"

inline void fuzz_ovscript_setup() {
    static bool ready = [] {
        register_core_types();
        FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
        FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_RESOURCES);
        register_ovscript_types();
        OVScriptLanguage::get_singleton()->init();
        return true;
    }();
    (void)ready;
}
