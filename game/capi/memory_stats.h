#pragma once
// The runtime's memory figures for the "memory" method, read from the C
// library's allocator.
#include <nlohmann/json.hpp>

namespace capi {

// {"allocated", "gc", "objects", "runtime", "used"}: the bytes the heap
// holds from the system, the collections run (none: the runtime frees as it
// goes), the blocks glibc counts one by one (its memory-mapped ones), a
// fixed name of the allocator, and the bytes in live allocations.
nlohmann::json MemoryStats();

} // namespace capi
