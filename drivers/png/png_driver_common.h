#pragma once

// PNG streams to and from images through libpng's simplified interface.

#include "core/image.h"

namespace PNGDriverCommon {

// Fills the image from a PNG stream. Palette images come out as RGB or
// RGBA, images with transparency information with alpha, 16-bit ones as 8-bit.
Error png_to_image(const uint8_t* p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);

// Appends the PNG stream of the image's first level to the buffer, after
// whatever it held. The image is never changed: other formats are
// converted on a copy.
Error image_to_png(const Ref<Image>& p_image, PoolVector<uint8_t>& p_buffer);

} // namespace PNGDriverCommon
