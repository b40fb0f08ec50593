#pragma once

// The program's own boot splash: an 800 by 600 RGBA PNG compiled in, shown
// when a project names no splash image of its own.

#include <cstddef>

extern const unsigned char boot_splash_png[];
extern const size_t boot_splash_png_size;
