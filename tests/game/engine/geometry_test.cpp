#include "game/engine/geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

using engine::int32JS;

TEST(Geometry, Int32JSWrapsLikeScriptEngines) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int32_t want;
    };
    const Case cases[] = {
        {std::nan(""), 0},   {inf, 0},           {-inf, 0},           {4294967297.0, 1},
        {2147483648.0, INT32_MIN}, {-1.9, -1},   {3.7, 3},            {-4294967295.5, 1},
        {-2147483649.0, INT32_MAX}, {1e300, 0},  {-0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(int32JS(c.in), c.want) << c.in;
}

TEST(Geometry, SineTablesMatchPython) {
    // The game's tables are floor(sin(i·2π/256)·16384 + 0.5); Python's math
    // module computes the same from the same C library functions.
    orvik::test::TempDir dir;
    auto out = dir / "tables.txt";
    std::string cmd = "/usr/bin/python3 -c \"import math\nfor i in range(256):\n a=i*2*math.pi/256\n "
                      "print(math.floor(math.sin(a)*16384+0.5), math.floor(math.cos(a)*16384+0.5))\" > " +
                      out.string();
    ASSERT_EQ(orvik::test::run_command(cmd), 0);
    std::istringstream in(orvik::test::read_file(out));
    for (int i = 0; i < 256; ++i) {
        double s = 0, c = 0;
        ASSERT_TRUE(in >> s >> c);
        EXPECT_EQ(engine::sin14()[i], s) << i;
        EXPECT_EQ(engine::cos14()[i], c) << i;
    }
    EXPECT_EQ(engine::sin14()[1], 402);
    EXPECT_EQ(engine::cos14()[255], 16379);
    EXPECT_EQ(engine::sin14()[32], 11585);
    EXPECT_EQ(engine::cos14()[128], -16384);
}

TEST(Geometry, ProjectPoint) {
    engine::WorldCamera cam;
    cam.F = 100, cam.CX = 256, cam.CY = 192;
    auto p = engine::ProjectPoint(cam, 1000, 0, 100);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->X, 256);
    EXPECT_EQ(p->Y, 182);
    EXPECT_EQ(p->Depth, 1000);
    EXPECT_FALSE(engine::ProjectPoint(cam, -10, 0, 0));
    EXPECT_FALSE(engine::ProjectPoint(cam, 0, 50, 0));  // on the camera's plane

    cam.Deg = 64;
    p = engine::ProjectPoint(cam, 0, 1000, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Depth, 1000);
    EXPECT_EQ(p->X, 256);

    // Heading wraps through int32JS and its low 8 bits.
    cam.Deg = 64 + 256 * 3;
    auto q = engine::ProjectPoint(cam, 0, 1000, 0);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Depth, 1000);

    // A negative side offset rounds toward zero through the +16383 bias.
    cam.Deg = 0;
    p = engine::ProjectPoint(cam, 1000, -10, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->X, 256 - 1);  // side -10, 100·-10/1000 = -1
}

TEST(Geometry, BearingDepthAndPacking) {
    EXPECT_EQ(engine::Bearing(0, 1), 64);
    EXPECT_EQ(engine::Bearing(-1, 0), 128);
    EXPECT_EQ(engine::Bearing(0, -1), 192);
    EXPECT_EQ(engine::Bearing(1, -0.001), 0);
    EXPECT_EQ(engine::Bearing(1, -0.03), 255);

    engine::Occlusion occ;
    occ.Scale = 0;
    EXPECT_EQ(engine::DepthLevel(occ, 7.5), 7);
    EXPECT_EQ(engine::DepthLevel(occ, -3), 0);
    occ.Scale = 24;
    EXPECT_EQ(engine::DepthLevel(occ, 50), 2);

    EXPECT_EQ(engine::PackPoint(1, 2), 65538);
    EXPECT_EQ(engine::PackPoint(-1, 0), -65536);
    EXPECT_EQ(engine::PackPoint(0, -1), 65535);
    EXPECT_EQ(engine::PackPoint(70000, 3), static_cast<int32_t>(((70000u & 0xFFFF) << 16) | 3));
}

} // namespace
