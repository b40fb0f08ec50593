#include "core/math/aabb.h"
#include "core/math/camera_matrix.h"
#include "core/math/quat.h"
#include "core/math/rect2.h"
#include "core/math/transform.h"
#include "core/math/transform_2d.h"
#include "core/ustring.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

std::string text(const String& s) {
    return std::string(s.utf8().get_data());
}

TEST(MathTextForm, EveryType) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        String got;
        const char* want;
    };
    const Case cases[] = {
        {Vector3(0.1f, -2, 1e-7f), "0.1, -2, 0"},
        {Vector2(0.5f, 1), "0.5, 1"},
        {Vector3(1.5f, 2, -1.0f / 3), "1.5, 2, -0.333333"},
        {Vector2(NAN, inf), "nan, inf"},
        {Vector2(-inf, 0), "-inf, 0"},
        {Vector2i(-3, 7), "-3, 7"},
        {Rect2(1, 2, 3.5f, 4), "1, 2 - 3.5, 4"},
        {AABB(Vector3(0, 0, 0), Vector3(1, 2, 3)), "0, 0, 0 - 1, 2, 3"},
        {Plane(Vector3(0, 1, 0), 5), "0, 1, 0, 5"},
        {Transform2D(), "1, 0, 0, 1, 0, 0"},
        {Basis(1.5f, 0, 0, 0, -2, 0, 0, 0, 0.25f), "1.5, 0, 0, 0, -2, 0, 0, 0, 0.25"},
        {Quat(0.5f, -0.25f, 0, 1), "0.5, -0.25, 0, 1"},
        {Quat(), "0, 0, 0, 1"},
        {Transform(Basis(), Vector3(1.5f, 0, -2)), "1, 0, 0, 0, 1, 0, 0, 0, 1 - 1.5, 0, -2"},
        {CameraMatrix(), "\n1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.got), c.want);
}

} // namespace
