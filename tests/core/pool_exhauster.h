#pragma once

// Holds every free record of the memory pool until it is destroyed, so that
// a test can show what an operation does when the pool has none left.

#include <vector>

#include "core/pool_vector.h"

namespace orvik::test {

struct PoolExhauster {
    std::vector<PoolVector<uint8_t>> held;
    PoolExhauster() {
        while (MemoryPool::allocs_used < MemoryPool::alloc_count) {
            held.emplace_back();
            held.back().resize(1);
        }
    }
};

} // namespace orvik::test
