#include "game/capi/memory_stats.h"

#include <malloc.h>

namespace capi {

nlohmann::json MemoryStats() {
    const struct mallinfo2 m = mallinfo2();
    return {
        {"allocated", static_cast<uint64_t>(m.arena + m.hblkhd)},
        {"gc", 0},
        {"objects", static_cast<uint64_t>(m.hblks)},
        {"runtime", "glibc malloc"},
        {"used", static_cast<uint64_t>(m.uordblks + m.hblkhd)},
    };
}

} // namespace capi
