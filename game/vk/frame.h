#pragma once
// The game's pictures: 8-bit indexed frames compressed by rows, optionally
// followed by a depth layer of one depth value per pixel.
//
// Frames decode in place over what the buffer already holds: a frame may
// leave rows and runs untouched and copy from rows below the one being
// written, which still hold the previous frame. Movies rely on this to
// decode successive frames into one buffer.
#include <cstdint>
#include <span>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/result.h"

namespace vk {

// Frames larger than this on either side are refused: the game's screens are
// 512 by 384, and the limit keeps a damaged header from asking for a huge buffer.
inline constexpr int64_t kMaxFrameSide = 4096;

struct Size {
    int64_t Width = 0;
    int64_t Height = 0;
};

// The decode target, owned by the caller and reused from frame to frame.
// Its arrays never shrink, so they may be longer than Width × Height.
struct FrameBuffer {
    std::vector<uint8_t> Pixels;  // palette indices, row-major, Width per row
    std::vector<uint8_t> ZPixels; // depth values, same layout as Pixels
    int64_t Width = 0;
    int64_t Height = 0;

    // Makes room for a frame: grows Pixels (keeping the old pixels that fit)
    // and replaces ZPixels by zeros when Pixels is shorter than width ×
    // height; otherwise leaves both alone. Then sets Width and Height.
    Error Ensure(int64_t width, int64_t height);
};

struct DecodedFrame {
    int64_t Width = 0;
    int64_t Height = 0;
    bool HasDepth = false; // a depth layer followed the pixels and was decoded
    int64_t DepthPos = 0;  // where it starts in the frame data, -1 when there is none
};

// Decodes one frame into `target`. On failure every field of the result is
// zero and the buffer holds a partly decoded frame.
Result<DecodedFrame> DecodeFrame(std::span<const uint8_t> frame, FrameBuffer& target,
                                 ByteOrder order = ByteOrder::Little);

} // namespace vk
