#pragma once

// Registers and unregisters every module compiled into the engine, in the
// one order of the module list (unregistration runs front to back too, not
// in reverse).

#include <span>

struct ModuleRow {
    const char* name;
    void (*register_types)(); // null while the module is pending
    void (*unregister_types)();
};

void register_module_types();
void unregister_module_types();

// The module list in its order, pending modules included.
std::span<const ModuleRow> module_list();
