#pragma once

// The level builder: one 2 by 2 box-filtered level below a source level,
// compiled once per component type, channel count and renormalisation, so
// the inner loop carries no per-pixel format test. A 1-wide or 1-high
// source takes the same pixel twice; an odd last column or row takes no part.

#include <cstdint>

#include "core/image.h"

template <class Component, int CC, bool renormalize,
          void (*average_func)(Component&, const Component&, const Component&, const Component&, const Component&),
          void (*renormalize_func)(Component*)>
static void _generate_po2_mipmap(const Component* p_src, Component* p_dst, uint32_t p_width, uint32_t p_height) {
    const uint32_t dst_w = MAX(p_width >> 1, 1u);
    const uint32_t dst_h = MAX(p_height >> 1, 1u);
    const uint32_t right_step = (p_width == 1) ? 0 : CC;
    const uint32_t down_step = (p_height == 1) ? 0 : (p_width * CC);

    for (uint32_t i = 0; i < dst_h; i++) {
        const Component* rup_ptr = &p_src[size_t(i) * 2 * down_step];
        const Component* rdown_ptr = rup_ptr + down_step;
        Component* dst_ptr = &p_dst[size_t(i) * dst_w * CC];
        uint32_t count = dst_w;
        while (count) {
            count--;
            for (int j = 0; j < CC; j++) {
                average_func(dst_ptr[j], rup_ptr[j], rup_ptr[j + right_step], rdown_ptr[j],
                             rdown_ptr[j + right_step]);
            }
            if constexpr (renormalize) renormalize_func(dst_ptr);
            dst_ptr += CC;
            rup_ptr += right_step * 2;
            rdown_ptr += right_step * 2;
        }
    }
}

// Builds the level below one of an uncompressed format (not RGBA4444 or
// RGBA5551), with renormalisation where the format has one.
void image_build_mipmap_level(Image::Format p_format, bool p_renormalize, const uint8_t* p_src, uint8_t* p_dst,
                              uint32_t p_width, uint32_t p_height);
