#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "math_test_util.h"

namespace {

using math_test::expect_near;

TEST(Rect2, SegmentClipping) {
    const Rect2 r(0, 0, 10, 10);
    struct Case {
        Vector2 from, to;
        bool hit;
        Vector2 pos, normal;
    };
    const Case cases[] = {
        {{-5, 5}, {5, 5}, true, {0, 5}, {-1, 0}},
        {{15, 5}, {5, 5}, true, {10, 5}, {1, 0}},
        {{5, 5}, {20, 5}, true, {5, 5}, {0, 0}}, // starts inside
        {{-5, -1}, {5, -1}, false, {}, {}},
        {{0, 0}, {0, 10}, true, {0, 0}, {0, 0}}, // along the left edge
        {{5, -5}, {5, 5}, true, {5, 0}, {0, -1}},
        {{5, 15}, {5, 12}, false, {}, {}},
        {{-5, -5}, {15, 15}, true, {0, 0}, {-1, 0}}, // through a corner: first axis wins the tie
        {{11, 11}, {11, 11}, false, {}, {}},
    };
    for (const Case& c : cases) {
        Vector2 pos(99, 99), normal(99, 99);
        EXPECT_EQ(r.intersects_segment(c.from, c.to, &pos, &normal), c.hit) << c.from.x << "," << c.from.y;
        if (c.hit) {
            expect_near(pos, c.pos);
            EXPECT_EQ(normal, c.normal);
        }
    }
    EXPECT_TRUE(Rect2(3, 3, 0, 0).intersects_segment(Vector2(0, 0), Vector2(6, 6)));
}

TEST(Rect2, TransformedOverlap) {
    const Rect2 a(0, 0, 10, 10);
    // Touching one of this rectangle's own edges counts as separated.
    EXPECT_FALSE(a.intersects_transformed(Transform2D(), Rect2(10, 0, 5, 5)));
    EXPECT_TRUE(a.intersects_transformed(Transform2D(), Rect2(9.9f, 0, 5, 5)));
    // A diamond just beyond the corner (10, 10): only the projection on the
    // transform's own axis separates it.
    Transform2D diamond(float(Math_PI / 4), Vector2(11.5f, 9.9f));
    EXPECT_FALSE(a.intersects_transformed(diamond, Rect2(0, 0, 2.2627f, 2.2627f)));
    // Moved onto the corner it overlaps.
    Transform2D over(float(Math_PI / 4), Vector2(10.5f, 8.9f));
    EXPECT_TRUE(a.intersects_transformed(over, Rect2(0, 0, 2.2627f, 2.2627f)));
    // A scaled transform maps a small rectangle far away.
    EXPECT_FALSE(a.intersects_transformed(Transform2D(4, 0, 0, 4, 0, 0), Rect2(3, 3, 1, 1)));
}

TEST(Rect2, ApproximateEquality) {
    EXPECT_TRUE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1.000001f, 2, 3, 4.000001f)));
    EXPECT_FALSE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1, 2, 3.01f, 4)));
}

} // namespace
