#pragma once
// Palettes: the raw 8-byte entries stored in the game's files, the 1024-byte
// RGBA tables made from them and the expansion of indexed pixels to RGBA.
#include <array>
#include <cstdint>
#include <span>

#include "game/vk/bytes.h"
#include "game/vk/error.h"

namespace vk {

inline constexpr int64_t kPaletteEntries = 256;
inline constexpr int64_t kRawPaletteEntrySize = 8; // unused word, red, green, blue (16 bits each)

// 256 entries of red, green, blue and alpha bytes.
using PaletteTable = std::array<uint8_t, 4 * kPaletteEntries>;

// Turns a raw palette into an RGBA table. Each component keeps only its high
// byte; entries below `count` (clamped to 0..256) are opaque, components
// beyond the raw data stay 0. Entry 0 is always opaque; unless the order is
// big-endian, entry 0 becomes black and entry 255 opaque white.
PaletteTable PaletteRGBA(std::span<const uint8_t> raw, int64_t count, ByteOrder order = ByteOrder::Little);

// Expands indexed pixels through an RGBA table into `rgba`, 4 bytes per
// pixel, always opaque (the table's alpha bytes are ignored).
Error IndexedRGBA(std::span<const uint8_t> indices, std::span<const uint8_t> table, std::span<uint8_t> rgba);

} // namespace vk
