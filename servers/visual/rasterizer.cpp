#include "servers/visual/rasterizer.h"

Rasterizer* (*Rasterizer::_create_func)() = nullptr;

Rasterizer* Rasterizer::create() {
    return _create_func ? _create_func() : nullptr;
}
