#pragma once
// Sprites: the run-coded 8-bit pictures of props, cast members and puppets.
//
// A sprite container starts with four little-endian 16-bit fields (height,
// width, origin y, origin x), followed by one entry per row: a 16-bit row
// length and that many bytes of run codes. A run code's high six bits are the
// run length; its low two bits the kind (copy from the row above, skip,
// fill with one index, literal indexes). The pixel cursor runs through the
// whole image: a run may cross the end of a row.
#include <cstdint>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/result.h"

namespace vk {

struct Sprite {
    int64_t Width = 0, Height = 0;
    int64_t PosYraw = 0, PosXraw = 0; // origin
    std::vector<uint8_t> Indexed;     // Width × Height palette indexes, row-major
    std::vector<uint8_t> Opaque;      // 1 for an opaque pixel, 0 for a transparent one
};

// Sprites wider or taller than this are rejected before any pixel is made.
constexpr int64_t kMaxSpriteSide = 4096;

// Decodes one sprite container. On an error the sprite holds what was
// decoded up to the failure (at least the four head fields as read).
Result<Sprite> DecodeSprite(const Bytes& data);

} // namespace vk
