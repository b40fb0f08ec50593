#pragma once
// PNG (libpng) and WebP (libwebp) decoding to 8-bit RGBA, not premultiplied.
#include <span>

#include "game/hdpack/image.h"

namespace hdpack {

vk::Result<ImageSize> png_size(std::span<const uint8_t> bytes);
vk::Result<Image> png_decode(std::span<const uint8_t> bytes);

vk::Result<ImageSize> webp_size(std::span<const uint8_t> bytes);
vk::Result<Image> webp_decode(std::span<const uint8_t> bytes);

} // namespace hdpack
