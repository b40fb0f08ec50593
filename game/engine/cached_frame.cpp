#include "game/engine/cached_frame.h"

#include <atomic>

namespace engine {

uint64_t NextDrawID() {
    static std::atomic<uint64_t> drawID{0};
    return drawID.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace engine
