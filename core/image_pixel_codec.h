#pragma once

// The pixel encodings of the uncompressed formats, shared by pixel access,
// conversion and the level builders: one pixel's bytes to and from a colour.

#include <cstdint>

#include "core/image.h"

Color image_decode_pixel(Image::Format p_format, const uint8_t* p_pixel);
void image_encode_pixel(Image::Format p_format, const Color& p_color, uint8_t* p_pixel);
// The shared-exponent word of a colour: channels clamped to 0..65408, the
// exponent from the largest, each 9-bit mantissa rounded half up.
uint32_t image_encode_rgbe9995(const Color& p_color);
