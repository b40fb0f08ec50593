#include <webp/decode.h>

#include "game/hdpack/codec.h"

namespace hdpack {

namespace {

// No entry of a manifest is larger; a header claiming more is refused
// before any pixel memory is taken.
constexpr int64_t kWebpMaxWidth = 1024;
constexpr int64_t kWebpMaxHeight = 768;

} // namespace

vk::Result<ImageSize> webp_size(std::span<const uint8_t> bytes) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height))
        return {{}, vk::Error::New("webp: invalid format")};
    return {ImageSize{width, height}, {}};
}

vk::Result<Image> webp_decode(std::span<const uint8_t> bytes) {
    auto [size, err] = webp_size(bytes);
    if (err) return {{}, err};
    if (size.Width > kWebpMaxWidth || size.Height > kWebpMaxHeight)
        return {{}, vk::Error::New("webp: image too large")};
    Image image{size.Width, size.Height, {}};
    image.RGBA.resize(size_t(size.Width) * size_t(size.Height) * 4);
    // MODE_RGBA: straight (not premultiplied) alpha.
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.RGBA.data(), image.RGBA.size(),
                            int(size.Width * 4)))
        return {{}, vk::Error::New("webp: invalid image data")};
    return {std::move(image), {}};
}

} // namespace hdpack
