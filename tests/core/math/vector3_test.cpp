#include "core/math/basis.h"
#include "core/math/vector3.h"
#include "math_test_util.h"

#include <cmath>

namespace {

using math_test::expect_near;
using math_test::ReportCapture;

TEST(Vector3, CheckedAxisAccess) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v.get_axis(2), 3);
    v.set_axis(Vector3::AXIS_Y, 5);
    EXPECT_EQ(v, Vector3(1, 5, 3));

    ReportCapture capture;
    EXPECT_EQ(v.get_axis(3), 0);
    EXPECT_EQ(v.get_axis(-1), 0);
    v.set_axis(3, 9);
    EXPECT_EQ(v, Vector3(1, 5, 3));
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].function, "get_axis");
    EXPECT_EQ(capture.reports[0].error, "Index p_axis = 3 is out of bounds (3 = 3).");
    EXPECT_EQ(capture.reports[1].error, "Index p_axis = -1 is out of bounds (3 = 3).");
    EXPECT_EQ(capture.reports[2].function, "set_axis");
}

TEST(Vector3, SnapLimitMove) {
    EXPECT_EQ(Vector3(7.3f, -7.3f, 2.6f).snapped(Vector3(2, 2, 0)), Vector3(8, -8, 2.6f));
    expect_near(Vector3(0, 3, 4).limit_length(1), Vector3(0, 0.6f, 0.8f));
    EXPECT_EQ(Vector3(0, 3, 4).limit_length(6), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3().move_toward(Vector3(0, 0, 10), 4), Vector3(0, 0, 4));
    EXPECT_EQ(Vector3().move_toward(Vector3(0, 0, 10), 40), Vector3(0, 0, 10));
    EXPECT_EQ(Vector3().move_toward(Vector3(0.000005f, 0, 0), 0), Vector3(0.000005f, 0, 0));
}

TEST(Vector3, CubicInterpolation) {
    Vector3 a(0, 0, 0), b(1, 0, 0), pre(-1, 0, 0), post(2, 0, 0);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        // Neighbours already at the segment's length: both forms agree.
        expect_near(a.cubic_interpolaten(b, pre, post, t), a.cubic_interpolate(b, pre, post, t));
    }
    // Far neighbours are pulled in to the segment's length first.
    Vector3 far_pre(-10, 0, 0), far_post(20, 0, 0);
    expect_near(a.cubic_interpolaten(b, far_pre, far_post, 0.5f), a.cubic_interpolate(b, pre, post, 0.5f));
    // Coincident neighbours are used as they are.
    expect_near(a.cubic_interpolaten(b, a, b, 0.5f), a.cubic_interpolate(b, a, b, 0.5f));
    EXPECT_EQ(a.cubic_interpolate(b, far_pre, far_post, 1), b);
}

TEST(Vector3, BasisProducts) {
    Basis o = Vector3(1, 2, 3).outer(Vector3(4, 5, 6));
    EXPECT_EQ(o, Basis(4, 5, 6, 8, 10, 12, 12, 15, 18));
    EXPECT_EQ(Vector3(1, 2, 3).to_diagonal_matrix(), Basis(1, 0, 0, 0, 2, 0, 0, 0, 3));
    expect_near(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), float(Math_PI / 2)), Vector3(0, 1, 0));
    Vector3 v(0, 1, 0);
    v.rotate(Vector3(1, 0, 0), float(Math_PI));
    expect_near(v, Vector3(0, -1, 0));
}

TEST(Vector3, ApproximateEqualityStopsAtFirstDifference) {
    EXPECT_TRUE(Vector3(1, 2, 3).is_equal_approx(Vector3(1.000001f, 2, 3.00002f)));
    EXPECT_FALSE(Vector3(1, 2, 3).is_equal_approx(Vector3(1, 2.001f, 3)));
    EXPECT_FALSE(Vector3(1, 2, NAN).is_equal_approx(Vector3(1, 2, NAN)));
}

} // namespace
