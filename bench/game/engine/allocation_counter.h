#pragma once
// Every allocation of the benchmark program is counted (by the replaced
// global operator new in allocation_counter.cpp), so that a benchmark can
// tell whether its loop allocated. The sanitizer build keeps its own
// allocator (it checks that each block is freed the way it was made), so
// there the count stays 0.
#include <cstdint>

namespace engine::bench {

int64_t Allocations();

} // namespace engine::bench
