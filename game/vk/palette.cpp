#include "game/vk/palette.h"

#include <cstring>

#include "game/vk/palette_expand.h"

namespace vk {

PaletteTable PaletteRGBA(std::span<const uint8_t> raw, int64_t count, ByteOrder order) {
    PaletteTable t{};
    if (count < 0) count = 0;
    if (count > kPaletteEntries) count = kPaletteEntries;
    // The high byte of a 16-bit component is its first byte in a big-endian
    // file and its second in a little-endian one.
    const size_t high = order == ByteOrder::Big ? 0 : 1;
    for (int64_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const size_t at = static_cast<size_t>(i) * kRawPaletteEntrySize + 2 + 2 * c + high;
            if (at < raw.size()) t[4 * i + c] = raw[at];
        }
        t[4 * i + 3] = 255;
    }
    t[3] = 255;
    if (order != ByteOrder::Big) {
        t[0] = t[1] = t[2] = 0;
        std::memset(&t[4 * 255], 255, 4);
    }
    return t;
}

Error IndexedRGBA(std::span<const uint8_t> indices, std::span<const uint8_t> table, std::span<uint8_t> rgba) {
    if (table.size() < 4 * kPaletteEntries || rgba.size() / 4 < indices.size())
        return Error::New("invalid palette or RGBA buffer size");
    // Every pixel is one 32-bit entry of an opaque copy of the table.
    uint32_t opaque[kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i) {
        uint8_t px[4] = {table[4 * i], table[4 * i + 1], table[4 * i + 2], 255};
        std::memcpy(&opaque[i], px, 4);
    }
    ExpandIndexed(FastestExpandWay(), indices.data(), indices.size(), opaque, rgba.data());
    return {};
}

} // namespace vk
