#pragma once

// Mesh and MultiMesh: the geometry resources canvas items can draw. Both
// answer their rendering-server handle through get_rid; the kinds that
// own server geometry derive from them and return it.

#include "core/resource.h"

class Mesh : public Resource {
    ORVCLASS(Mesh, Resource);

public:
    Mesh() = default;
    ~Mesh() override = default;
};

class MultiMesh : public Resource {
    ORVCLASS(MultiMesh, Resource);

public:
    MultiMesh() = default;
    ~MultiMesh() override = default;
};
