#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

using RItem = RasterizerCanvas::Item;

class CanvasWalkTest : public RecordingServerTest {
protected:
    RID canvas;
    void SetUp() override {
        RecordingServerTest::SetUp();
        canvas = keep(vs->canvas_create());
        screen_viewport(canvas, 100, 100);
    }
    std::vector<std::pair<int, RItem*>> frame() {
        rec->canvas.passes.clear();
        vs->draw(false, 0.0);
        return last_pass();
    }
    RItem* it(RID p_rid) { return item(p_rid); }
};

} // namespace

TEST_F(CanvasWalkTest, AlphaCutOffHidesTheWholeSubtree) {
    RID faint = rect_item(canvas);
    RID child = rect_item(faint);
    vs->canvas_item_set_modulate(child, Color(1, 1, 1, 100));
    vs->canvas_item_set_modulate(faint, Color(1, 1, 1, 0.0069f));
    EXPECT_TRUE(frame().empty());
    vs->canvas_item_set_modulate(faint, Color(1, 1, 1, 0.007f));
    auto lists = frame();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_FLOAT_EQ(it(child)->final_modulate.a, 0.7f);
}

TEST_F(CanvasWalkTest, ZLevelsClampBehindChildrenAndCulling) {
    RID parent = rect_item(canvas);
    RID up = rect_item(parent);
    RID absolute = rect_item(parent);
    RID behind = rect_item(parent);
    RID outside = rect_item(parent);
    RID inside_of_outside = rect_item(outside);
    vs->canvas_item_set_transform(outside, Transform2D(0, Vector2(200, 200)));
    vs->canvas_item_set_transform(inside_of_outside, Transform2D(0, Vector2(-200, -200)));
    RID touching = rect_item(parent, Rect2(100, 0, 5, 5));
    vs->canvas_item_set_z_index(parent, 4000);
    vs->canvas_item_set_z_index(up, 200);
    vs->canvas_item_set_z_index(absolute, 200);
    vs->canvas_item_set_z_as_relative_to_parent(absolute, false);
    vs->canvas_item_set_draw_behind_parent(behind, true);
    auto lists = frame();
    std::vector<std::pair<int, RItem*>> expected = {
        {200, it(absolute)},
        {4000, it(behind)},
        {4000, it(parent)},
        {4000, it(inside_of_outside)},
        {4000, it(touching)},
        {4096, it(up)},
    };
    EXPECT_EQ(lists, expected);
}

TEST_F(CanvasWalkTest, YSortOrdersByYWithTiesKeptInCollectionOrder) {
    RID sorter = keep(vs->canvas_item_create());
    vs->canvas_item_set_parent(sorter, canvas);
    vs->canvas_item_set_sort_children_by_y(sorter, true);
    struct Case {
        float y1, y2;
        bool first_stays_first;
    };
    const Case cases[] = {{10.0f, 10.000005f, true}, {10.001f, 10.0f, false}, {10.0f, 10.001f, true}};
    for (const Case& c : cases) {
        vs->canvas_item_clear(sorter);
        RID a = rect_item(sorter);
        RID b = rect_item(sorter);
        vs->canvas_item_set_transform(a, Transform2D(0, Vector2(0, c.y1)));
        vs->canvas_item_set_transform(b, Transform2D(0, Vector2(0, c.y2)));
        auto lists = frame();
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[0].second == it(a), c.first_stays_first) << c.y1 << " " << c.y2;
        vs->free(a);
        vs->free(b);
    }
    // A y-sorting child merges its children with its siblings and draws nothing itself.
    RID low = rect_item(sorter);
    RID nested = rect_item(sorter);
    RID nested_child = rect_item(nested);
    vs->canvas_item_set_sort_children_by_y(nested, true);
    vs->canvas_item_set_transform(low, Transform2D(0, Vector2(0, 50)));
    vs->canvas_item_set_transform(nested, Transform2D(0, Vector2(0, 10)));
    vs->canvas_item_set_transform(nested_child, Transform2D(0, Vector2(0, 5)));
    auto lists = frame();
    std::vector<std::pair<int, RItem*>> expected = {{0, it(nested_child)}, {0, it(low)}};
    EXPECT_EQ(lists, expected);
    EXPECT_EQ(it(nested_child)->final_transform.get_origin(), Vector2(0, 15));
}

TEST_F(CanvasWalkTest, StaleYSortCountNeverWritesPastTheScratchArray) {
    RID sorter = keep(vs->canvas_item_create());
    vs->canvas_item_set_parent(sorter, canvas);
    vs->canvas_item_set_sort_children_by_y(sorter, true);
    for (int i = 0; i < 3; i++) rect_item(sorter);
    EXPECT_EQ(frame().size(), 3u);
    // A change that bypasses the server leaves the cached count stale.
    RID extra = keep(vs->canvas_item_create());
    vs->canvas_item_add_rect(extra, Rect2(0, 0, 1, 1), Color());
    item(sorter)->children.push_back(item(extra));
    item(extra)->parent = sorter;
    EXPECT_EQ(item(sorter)->ysort_count, 3);
    EXPECT_EQ(frame().size(), 4u);
    EXPECT_EQ(item(sorter)->ysort_count, 4);
}

TEST_F(CanvasWalkTest, ClipRectanglesNestAndRound) {
    RID outer = rect_item(canvas, Rect2(10.4f, 10.5f, 20, 20));
    RID inner = rect_item(outer, Rect2(30.4f, 30.5f, 10, 10));
    RID plain = rect_item(inner);
    vs->canvas_item_set_clip(outer, true);
    vs->canvas_item_set_clip(inner, true);
    frame();
    EXPECT_EQ(it(outer)->final_clip_rect, Rect2(10, 11, 20, 20));
    EXPECT_EQ(it(outer)->final_clip_owner, it(outer));
    // The inner rectangle only touches the outer one: the clip is empty.
    EXPECT_EQ(it(inner)->final_clip_rect, Rect2());
    EXPECT_EQ(it(plain)->final_clip_owner, it(inner));
}

TEST_F(CanvasWalkTest, UpdateWhenVisibleAsksForAnotherFrameOnlyWhenReached) {
    RID far = rect_item(canvas, Rect2(500, 500, 1, 1));
    vs->canvas_item_set_update_when_visible(far, true);
    frame();
    EXPECT_TRUE(vs->has_changed(VisualServer::CHANGED_PRIORITY_LOW));
    vs->canvas_item_set_visible(far, false);
    frame();
    EXPECT_FALSE(vs->has_changed(VisualServer::CHANGED_PRIORITY_LOW));
}

TEST_F(CanvasWalkTest, MirroredItemsDrawInPassesOfTheirOwn) {
    RID a = rect_item(canvas);
    RID b = rect_item(canvas);
    (void)b;
    vs->canvas_set_item_mirroring(canvas, a, Vector2(30, 40));
    rec->canvas.passes.clear();
    vs->draw(false, 0.0);
    ASSERT_EQ(rec->canvas.passes.size(), 5u);
    EXPECT_EQ(rec->canvas.passes[1].transform.get_origin(), Vector2(30, 0));
    EXPECT_EQ(rec->canvas.passes[2].transform.get_origin(), Vector2(0, 40));
    EXPECT_EQ(rec->canvas.passes[3].transform.get_origin(), Vector2(30, 40));
}

TEST_F(CanvasWalkTest, MaskLightsMarkTheItemsTheyReach) {
    RID lit = rect_item(canvas, Rect2(0, 0, 10, 10));
    RID other_mask = rect_item(canvas, Rect2(0, 0, 10, 10));
    RID away = rect_item(canvas, Rect2(80, 80, 10, 10));
    vs->canvas_item_set_light_mask(other_mask, 2);
    RID light = keep(vs->canvas_light_create());
    RID texture = keep(rec->storage.make_texture(Size2(20, 20)));
    vs->canvas_light_attach_to_canvas(light, canvas);
    vs->canvas_light_set_texture(light, texture);
    vs->canvas_light_set_mode(light, VisualServer::CANVAS_LIGHT_MODE_MASK);
    frame();
    EXPECT_TRUE(it(lit)->light_masked);
    EXPECT_FALSE(it(other_mask)->light_masked);
    EXPECT_FALSE(it(away)->light_masked);
}

// A model of a canvas-item tree and a brute-force drawing order: every
// visible item is placed in a flat pre-order list with its final z, and the
// list is stable-sorted by z.
namespace {

struct ModelNode {
    RID rid;
    int parent = -1;
    std::vector<int> children; // attach order
    Vector2 pos;
    int z_index = 0;
    bool z_relative = true;
    bool visible = true;
    bool behind = false;
    bool ysort = false;
    float alpha = 1;
    int draw_index = 0;
    bool has_rect = true;
};

struct WalkOracle {
    std::vector<ModelNode>& nodes;
    std::vector<std::pair<int, int>> flat; // (z, node)

    static bool overlaps(Vector2 p_pos) {
        return !(p_pos.x > 100 || p_pos.x + 4 < 0 || p_pos.y > 100 || p_pos.y + 4 < 0);
    }

    std::vector<int> sorted_children(int p_node) {
        std::vector<int> out = nodes[p_node].children;
        std::stable_sort(out.begin(), out.end(),
                         [&](int a, int b) { return nodes[a].draw_index < nodes[b].draw_index; });
        return out;
    }

    struct Entry {
        int node;
        Vector2 offset;
        float alpha;
    };
    void collect(int p_node, Vector2 p_offset, float p_alpha, std::vector<Entry>& r_out, bool p_sorted) {
        std::vector<int> children = p_sorted ? sorted_children(p_node) : nodes[p_node].children;
        for (int c : children) {
            if (!nodes[c].visible) continue;
            r_out.push_back({c, p_offset, p_alpha});
            if (nodes[c].ysort) collect(c, p_offset + nodes[c].pos, p_alpha * nodes[c].alpha, r_out, false);
        }
    }

    void walk(int p_node, Vector2 p_origin, float p_alpha, int p_z) {
        const ModelNode& n = nodes[p_node];
        if (!n.visible) return;
        Vector2 pos = p_origin + n.pos;
        float alpha = p_alpha * n.alpha;
        if (double(alpha) < 0.007) return;
        int z = n.z_relative ? std::clamp(p_z + n.z_index, -4096, 4096) : n.z_index;
        std::vector<Entry> entries;
        if (n.ysort) {
            collect(p_node, Vector2(), 1, entries, true);
            std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
                return (a.offset + nodes[a.node].pos).y < (b.offset + nodes[b.node].pos).y;
            });
        } else {
            for (int c : sorted_children(p_node)) entries.push_back({c, Vector2(), 1});
        }
        for (const Entry& e : entries)
            if (nodes[e.node].behind && !(n.ysort && nodes[e.node].ysort)) walk(e.node, pos + e.offset, alpha * e.alpha, z);
        if (n.has_rect && overlaps(pos)) flat.push_back({z, p_node});
        for (const Entry& e : entries)
            if (!nodes[e.node].behind && !(n.ysort && nodes[e.node].ysort)) walk(e.node, pos + e.offset, alpha * e.alpha, z);
    }
};

} // namespace

TEST_F(CanvasWalkTest, WalkMatchesABruteForceOracleOnGeneratedTrees) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; round++) {
        std::vector<ModelNode> nodes;
        int count = 1 + int(rng() % 40);
        std::vector<int> roots;
        for (int i = 0; i < count; i++) {
            ModelNode n;
            n.parent = i == 0 ? -1 : int(rng() % (i + 1)) - 1; // -1: under the canvas
            // Integer y values in distinct rows keep the y order free of near-ties.
            n.pos = Vector2(float(int(rng() % 140) - 20), float(i * 3 - 20 + int(rng() % 2)));
            n.z_index = int(rng() % 9) - 4;
            if (rng() % 10 == 0) n.z_index = (rng() % 2) ? 4090 : -4090;
            n.z_relative = rng() % 4 != 0;
            n.visible = rng() % 8 != 0;
            n.behind = rng() % 5 == 0;
            n.ysort = rng() % 5 == 0;
            n.alpha = rng() % 10 == 0 ? 0.001f : 1.0f;
            n.draw_index = int(rng() % 1000) * 64 + i; // unique among siblings
            n.has_rect = rng() % 6 != 0;
            nodes.push_back(n);
        }
        for (int i = 0; i < count; i++) {
            ModelNode& n = nodes[i];
            n.rid = keep(vs->canvas_item_create());
            vs->canvas_item_set_parent(n.rid, n.parent < 0 ? canvas : nodes[n.parent].rid);
            if (n.parent < 0) {
                roots.push_back(i);
            } else {
                nodes[n.parent].children.push_back(i);
            }
            vs->canvas_item_set_transform(n.rid, Transform2D(0, n.pos));
            vs->canvas_item_set_z_index(n.rid, n.z_index);
            vs->canvas_item_set_z_as_relative_to_parent(n.rid, n.z_relative);
            vs->canvas_item_set_visible(n.rid, n.visible);
            vs->canvas_item_set_draw_behind_parent(n.rid, n.behind);
            vs->canvas_item_set_sort_children_by_y(n.rid, n.ysort);
            vs->canvas_item_set_modulate(n.rid, Color(1, 1, 1, n.alpha));
            vs->canvas_item_set_draw_index(n.rid, n.draw_index);
            if (n.has_rect) vs->canvas_item_add_rect(n.rid, Rect2(0, 0, 4, 4), Color());
        }
        WalkOracle oracle{nodes, {}};
        std::stable_sort(roots.begin(), roots.end(),
                         [&](int a, int b) { return nodes[a].draw_index < nodes[b].draw_index; });
        for (int r : roots) oracle.walk(r, Vector2(), 1, 0);
        std::stable_sort(oracle.flat.begin(), oracle.flat.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
        std::vector<std::pair<int, RItem*>> expected;
        for (const auto& [z, node] : oracle.flat) expected.push_back({z, it(nodes[node].rid)});
        EXPECT_EQ(frame(), expected) << "round " << round;
        for (auto rit = nodes.rbegin(); rit != nodes.rend(); ++rit) vs->free(rit->rid);
    }
}
