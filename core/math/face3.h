#pragma once

// One triangle in 3D space: three corners, numbered 0 to 2. Stored packed
// (the three vertices one after another) in arrays and pool arrays; the
// geometric tests on single triangles join it with the geometry code.

#include "core/math/vector3.h"

struct Face3 {
    Vector3 vertex[3];

    constexpr Face3() = default;
    constexpr Face3(const Vector3& p_v1, const Vector3& p_v2, const Vector3& p_v3) : vertex{p_v1, p_v2, p_v3} {}
};
