// Frames from outside: DecodeFrame must fail cleanly on any bytes, and a
// buffer reused across frames must stay consistent. The first byte picks the
// byte order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/vk/frame.h"
#include "game/vk/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const vk::ByteOrder order = data[0] & 1 ? vk::ByteOrder::Big : vk::ByteOrder::Little;
    std::span<const uint8_t> frame(data + 1, size - 1);
    vk::FrameBuffer fb;
    for (int pass = 0; pass < 2; ++pass) {
        auto [info, err] = vk::DecodeFrame(frame, fb, order);
        if (err) return 0;
        // Expanding the largest frames only slows the search down.
        if (info.Width * info.Height > 1024 * 1024) continue;
        const vk::PaletteTable table = vk::PaletteRGBA(frame, 256, order);
        std::vector<uint8_t> rgba(static_cast<size_t>(info.Width * info.Height) * 4);
        (void)vk::IndexedRGBA({fb.Pixels.data(), rgba.size() / 4}, table, rgba);
    }
    return 0;
}
