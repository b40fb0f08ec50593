#pragma once
// Replacement images: decoding PNG and WebP files (and taking SVG renders
// from the host) into RGBA pixels, after checking size and digest.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/hdpack/manifest.h"
#include "game/vk/result.h"

namespace hdpack {

// RGBA pixels, not premultiplied, rows top to bottom.
struct Image {
    int64_t Width = 0;
    int64_t Height = 0;
    std::vector<uint8_t> RGBA;
};
using ImagePtr = std::shared_ptr<const Image>;

// The largest image file accepted, checked before any digest or decode.
inline constexpr size_t kMaxImageFileBytes = 8 << 20;

struct ImageSize {
    int64_t Width = 0;
    int64_t Height = 0;
};

// Rasterises an SVG file for the pack: (path, file bytes, width, height) to
// exactly width × height × 4 bytes of RGBA, not premultiplied.
using SVGRenderer = std::function<vk::Result<std::vector<uint8_t>>(
    const std::string& path, std::span<const uint8_t> bytes, int64_t width, int64_t height)>;

// The image's size from its header: the WebP decoder for format "webp", the
// PNG decoder otherwise.
vk::Result<ImageSize> DecodeConfig(const Entry& entry, std::span<const uint8_t> bytes);
// The image's pixels, decoded the same way.
vk::Result<Image> Decode(const Entry& entry, std::span<const uint8_t> bytes);

// A PNG or WebP file of an entry: size limit, digest, header size against
// the manifest, then the pixels.
vk::Result<ImagePtr> decode_entry(const Entry& entry, std::span<const uint8_t> bytes);

// An SVG file of an entry, rendered by the host through `svg`.
vk::Result<ImagePtr> decode_svg(const Entry& entry, const std::string& path, std::span<const uint8_t> bytes,
                                const SVGRenderer& svg);

// Reads an image file of a local pack: a regular file of at most the size
// limit. Never blocks on a special file and never reads more than one byte
// past the limit, whatever the file claims or becomes.
vk::Result<std::vector<uint8_t>> read_image_file(const std::string& path);

} // namespace hdpack
