#pragma once

// A 2x magnifier for pixel art over 32-bit RGBA words (red in the lowest
// byte). Each source pixel becomes a 2 by 2 block; a corner of the block
// takes the colour of the two edge neighbours that meet there when those
// look alike and the image does not continue across the corner, which
// rounds staircase edges without blurring. "Alike" means that luma (Y),
// the two chroma components (U, V) and alpha each differ by no more than
// their threshold. Without wrap-around the edge pixels repeat outward.

#include <cstdint>

void hq2x_resize(const uint32_t* p_src, uint32_t p_width, uint32_t p_height, uint32_t* p_dst, uint32_t p_tr_y,
                 uint32_t p_tr_u, uint32_t p_tr_v, uint32_t p_tr_a, bool p_wrap_x, bool p_wrap_y);
