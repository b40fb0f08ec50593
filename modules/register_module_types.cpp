#include "modules/register_module_types.h"

#include "modules/register_module_types.gen.inc"

std::span<const ModuleRow> module_list() {
    return module_rows;
}

void register_module_types() {
    for (const ModuleRow& row : module_rows) {
        if (row.register_types) row.register_types();
    }
}

void unregister_module_types() {
    for (const ModuleRow& row : module_rows) {
        if (row.unregister_types) row.unregister_types();
    }
}
