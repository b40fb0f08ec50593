#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

using Cmd = RasterizerCanvas::Item;

class CommandTest : public RecordingServerTest {
protected:
    RID ci;
    void SetUp() override {
        RecordingServerTest::SetUp();
        ci = keep(vs->canvas_item_create());
    }
    template <class T>
    T* last() {
        const Vector<Cmd::Command*>& cmds = item(ci)->commands;
        return cmds.empty() ? nullptr : dynamic_cast<T*>(cmds[cmds.size() - 1]);
    }
    int count() { return item(ci)->commands.size(); }
};

} // namespace

TEST_F(CommandTest, ThickLinesBecomeQuadrilateralsAndZeroLengthOnesVanish) {
    vs->canvas_item_add_line(ci, Vector2(0, 0), Vector2(10, 0), Color(1, 0, 0), 4, false);
    auto* poly = last<Cmd::CommandPolygon>();
    ASSERT_NE(poly, nullptr);
    Vector<Vector2> expected = {Vector2(0, 2), Vector2(0, -2), Vector2(10, -2), Vector2(10, 2)};
    EXPECT_EQ(as_std(poly->points), as_std(expected));
    EXPECT_EQ(poly->count, 6);
    vs->canvas_item_add_line(ci, Vector2(0, 0), Vector2(10, 0), Color(1, 0, 0), 4, true);
    ASSERT_NE(last<Cmd::CommandLine>(), nullptr);
    EXPECT_EQ(last<Cmd::CommandLine>()->width, 4.0f);
    ReportCatcher catcher;
    vs->canvas_item_add_line(ci, Vector2(3, 3), Vector2(3, 3), Color(), 4, false);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(catcher.count(), 0u);
    vs->canvas_item_add_line(RID(), Vector2(0, 0), Vector2(1, 0), Color(), 4, false);
    EXPECT_TRUE(catcher.has_error("Condition \"!canvas_item\" is true."));
}

TEST_F(CommandTest, PolylinesThinAndThick) {
    ReportCatcher catcher;
    vs->canvas_item_add_polyline(ci, Vector<Vector2>{Vector2()}, Vector<Color>(), 1, false);
    EXPECT_TRUE(catcher.has_error("Condition \"p_points.size() < 2\" is true."));
    EXPECT_EQ(count(), 0);

    Vector<Vector2> five = {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(4, 0)};
    vs->canvas_item_add_polyline(ci, five, Vector<Color>{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}, 1, false);
    EXPECT_EQ(as_std(last<Cmd::CommandPolyLine>()->line_colors), std::vector<Color>{Color(1, 0, 0)});
    vs->canvas_item_add_polyline(ci, five, Vector<Color>(), 1, false);
    EXPECT_EQ(as_std(last<Cmd::CommandPolyLine>()->line_colors), std::vector<Color>{Color(1, 1, 1, 1)});

    // A thick antialiased strip with a colour per point runs out along one
    // side and back along the other.
    Vector<Vector2> bend = {Vector2(0, 0), Vector2(10, 0), Vector2(10, 10)};
    Vector<Color> colors = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
    vs->canvas_item_add_polyline(ci, bend, colors, 2, true);
    auto* pl = last<Cmd::CommandPolyLine>();
    ASSERT_EQ(pl->triangles.size(), 6);
    ASSERT_EQ(pl->lines.size(), 6);
    EXPECT_EQ(pl->triangles[0], Vector2(0, -1));
    EXPECT_EQ(pl->triangles[1], Vector2(0, 1));
    EXPECT_EQ(pl->triangles[4], Vector2(11, 10));
    EXPECT_EQ(pl->triangles[5], Vector2(9, 10));
    EXPECT_EQ(pl->lines[0], pl->triangles[0]);
    EXPECT_EQ(pl->lines[5], pl->triangles[1]);
    EXPECT_EQ(pl->triangle_colors.size(), 6);
    EXPECT_EQ(pl->triangle_colors[3], Color(0, 1, 0));
    EXPECT_EQ(pl->line_colors[4], Color(0, 1, 0));

    vs->canvas_item_add_multiline(ci, five, Vector<Color>(), 5, true);
    EXPECT_TRUE(last<Cmd::CommandPolyLine>()->multiline);
    EXPECT_FALSE(last<Cmd::CommandPolyLine>()->antialiased);
}

TEST_F(CommandTest, TextureRectAndRegionFlipFlags) {
    struct Case {
        Rect2 rect;
        bool tile, transpose;
        Rect2 recorded;
        int flags;
    };
    const Case cases[] = {
        {Rect2(0, 0, -10, 5), false, false, Rect2(0, 0, 10, 5), RasterizerCanvas::CANVAS_RECT_FLIP_H},
        {Rect2(0, 0, 10, -5), false, false, Rect2(0, 0, 10, 5), RasterizerCanvas::CANVAS_RECT_FLIP_V},
        {Rect2(0, 0, 10, 5), false, true, Rect2(0, 0, 5, 10), RasterizerCanvas::CANVAS_RECT_TRANSPOSE},
        {Rect2(0, 0, -10, 5), true, false, Rect2(0, 0, 10, 5),
         RasterizerCanvas::CANVAS_RECT_REGION | RasterizerCanvas::CANVAS_RECT_TILE | RasterizerCanvas::CANVAS_RECT_FLIP_H},
    };
    for (const Case& c : cases) {
        vs->canvas_item_add_texture_rect(ci, c.rect, RID(), c.tile, Color(1, 1, 1), c.transpose, RID());
        auto* r = last<Cmd::CommandRect>();
        EXPECT_EQ(r->rect, c.recorded);
        EXPECT_EQ(int(r->flags), c.flags);
        if (c.tile) EXPECT_EQ(r->source, Rect2(0, 0, 10, 5));
    }
    struct RegionCase {
        float dest_w, src_w;
        bool flip;
    };
    const RegionCase regions[] = {{-10, 8, true}, {10, -8, true}, {-10, -8, false}, {10, 8, false}};
    for (const RegionCase& c : regions) {
        vs->canvas_item_add_texture_rect_region(ci, Rect2(0, 0, c.dest_w, 4), RID(), Rect2(0, 0, c.src_w, 4),
                                                Color(1, 1, 1), false, RID(), true);
        auto* r = last<Cmd::CommandRect>();
        EXPECT_EQ(bool(r->flags & RasterizerCanvas::CANVAS_RECT_FLIP_H), c.flip) << c.dest_w << " " << c.src_w;
        EXPECT_TRUE(r->flags & RasterizerCanvas::CANVAS_RECT_CLIP_UV);
        EXPECT_EQ(r->rect.size.x, 10.0f);
        EXPECT_EQ(r->source.size.x, 8.0f);
    }
}

TEST_F(CommandTest, PolygonsAndTriangleArraysAreValidated) {
    ReportCatcher catcher;
    vs->canvas_item_add_polygon(ci, Vector<Vector2>{Vector2(0, 0), Vector2(1, 1)}, Vector<Color>(), Vector<Vector2>(),
                                RID(), RID(), false);
    EXPECT_TRUE(catcher.has_error("Condition \"indices.empty()\" is true."));
    EXPECT_TRUE(catcher.has_message_containing("Invalid polygon data, triangulation failed."));

    Vector<Vector2> six;
    for (int i = 0; i < 6; i++) six.push_back(Vector2(float(i), float(i % 2)));
    Vector<Vector2> four = {Vector2(), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    struct Case {
        Vector<int> indices;
        Vector<Vector2> points;
        Vector<Color> colors;
        Vector<int> bones;
        int count_arg;
        const char* error; // null: accepted
        int count;
    };
    const Case cases[] = {
        {{}, six, {}, {}, -1, nullptr, 6},
        {{}, six, {}, {}, 1, nullptr, 3},
        {{0, 1, 2}, four, {Color()}, {}, -1, nullptr, 3},
        {{}, four, {}, {}, -1, "Condition \"vertex_count % 3 != 0\" is true.", 0},
        {{0, 1}, four, {}, {}, -1, "Condition \"indices.size() % 3 != 0\" is true.", 0},
        {{}, {}, {}, {}, -1, "Condition \"vertex_count == 0\" is true.", 0},
        {{}, six, {Color(), Color()}, {}, -1,
         "Condition \"!p_colors.empty() && p_colors.size() != vertex_count && p_colors.size() != 1\" is true.", 0},
        {{}, six, {}, {0, 1}, -1, "Condition \"!p_bones.empty() && p_bones.size() != vertex_count * 4\" is true.", 0},
    };
    for (const Case& c : cases) {
        catcher.clear();
        int before = count();
        vs->canvas_item_add_triangle_array(ci, c.indices, c.points, c.colors, Vector<Vector2>(), c.bones,
                                           Vector<float>(), RID(), c.count_arg, RID(), false, false);
        if (c.error) {
            EXPECT_TRUE(catcher.has_error(c.error)) << c.error;
            EXPECT_EQ(count(), before);
        } else {
            EXPECT_EQ(catcher.count(), 0u);
            EXPECT_EQ(last<Cmd::CommandPolygon>()->count, c.count);
        }
    }
}

TEST_F(CommandTest, BoundsFollowCommandsAndSetTransforms) {
    Cmd* it = item(ci);
    EXPECT_EQ(it->get_rect(), Rect2());
    vs->canvas_item_add_set_transform(ci, Transform2D(0, Vector2(10, 0)));
    vs->canvas_item_add_circle(ci, Vector2(5, 5), 2, Color());
    EXPECT_EQ(it->get_rect(), Rect2(13, 3, 4, 4));
    vs->canvas_item_add_line(ci, Vector2(0, 0), Vector2(1, -2), Color(), 1, false);
    EXPECT_EQ(it->get_rect(), Rect2(10, -2, 7, 9));

    // Set-transforms alone keep the previous bounds.
    RID other = keep(vs->canvas_item_create());
    item(other)->rect = Rect2(1, 1, 1, 1);
    vs->canvas_item_add_set_transform(other, Transform2D());
    item(other)->rect_dirty = true;
    EXPECT_EQ(item(other)->get_rect(), Rect2(1, 1, 1, 1));

    vs->canvas_item_set_custom_rect(ci, true, Rect2(0, 0, 2, 2));
    EXPECT_EQ(it->get_rect(), Rect2(0, 0, 2, 2));
}

TEST_F(CommandTest, SkinnedBoundsSkipBonesTheSkeletonDoesNotHave) {
    RID skeleton = keep(rec->storage.make_skeleton(Vector<Transform2D>{Transform2D(0, Vector2(100, 0))}));
    vs->canvas_item_attach_skeleton(ci, skeleton);
    Vector<Vector2> points = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)};
    // Bone 7 does not exist: its influence is skipped instead of read past the bone list.
    Vector<int> bones = {0, 7, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0};
    Vector<float> weights = {0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0};
    vs->canvas_item_add_triangle_array(ci, Vector<int>(), points, Vector<Color>(), Vector<Vector2>(), bones, weights,
                                       RID(), -1, RID(), false, false);
    Rect2 r = item(ci)->get_rect();
    EXPECT_EQ(r.position, Vector2(0, 0));
    EXPECT_FLOAT_EQ(r.get_end().x, 101.0f);
    EXPECT_FLOAT_EQ(r.get_end().y, 1.0f);
    // A new skeleton revision makes the bounds be taken again.
    rec->storage.get(skeleton)->bones.writer[0] = Transform2D(0, Vector2(0, 50));
    EXPECT_EQ(item(ci)->get_rect(), r);
    rec->storage.get(skeleton)->revision = 1;
    EXPECT_FLOAT_EQ(item(ci)->get_rect().get_end().y, 51.0f);
}

TEST_F(CommandTest, ParticlesAreQueuedForProcessing) {
    RID particles = keep(rec->storage.make("particles"));
    vs->canvas_item_add_particles(ci, particles, RID(), RID());
    EXPECT_EQ(rec->log.count("particles_request_process"), 1);
    vs->canvas_item_add_clip_ignore(ci, true);
    EXPECT_TRUE(last<Cmd::CommandClipIgnore>()->ignore);
}
