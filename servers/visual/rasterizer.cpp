#include "servers/visual/rasterizer.h"

Rasterizer* (*Rasterizer::_create_func)() = nullptr;
RasterizerStorage* RasterizerStorage::base_singleton = nullptr;

Rasterizer* Rasterizer::create() {
    return _create_func ? _create_func() : nullptr;
}

RasterizerStorage::RasterizerStorage() {
    base_singleton = this;
}

RasterizerStorage::~RasterizerStorage() {
    if (base_singleton == this) base_singleton = nullptr;
}
