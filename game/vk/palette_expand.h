#pragma once
// Expanding indexed pixels through a table of 256 opaque RGBA pixels (one
// 32-bit word each, in memory order). Besides the portable loop there are
// wider ways for processors that have them; every way gives the same bytes,
// and the fastest one the processor offers is found once and then used.
#include <cstddef>
#include <cstdint>

namespace vk {

enum class ExpandWay { Portable, Sse2, Avx2 };

// Whether this build and this processor can use the way.
bool ExpandWayPresent(ExpandWay way);

// The fastest present way.
ExpandWay FastestExpandWay();

// Writes 4 * n bytes to out, one table word per index; the way must be present.
void ExpandIndexed(ExpandWay way, const uint8_t* indices, size_t n, const uint32_t* table, uint8_t* out);

} // namespace vk
