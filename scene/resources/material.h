#pragma once

// Material: the base of the resources that shade what the renderer draws.
// A canvas item hands its material's handle to the rendering server; the
// shader materials that own a server material derive from this class and
// answer get_rid with it.

#include "core/resource.h"

class Material : public Resource {
    ORVCLASS(Material, Resource);

public:
    Material() = default;
    ~Material() override = default;
};
