// Redraws and draw commands of canvas items, read back from the recording
// server's canvas items; arc points and rectangle outlines are checked
// against an independent single-precision model in Python.

#include <cmath>
#include <sstream>

#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "tests/scene/2d/canvas_item_fixture.h"
#include "tests/support/source_paths.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {
namespace {

using Command = RasterizerCanvas::Item::Command;

// A font whose characters are 10 units wide, logging what it is asked.
class LogFont : public Font {
public:
    std::vector<std::string> calls;
    bool outline = false;
    float draw_char(RID, const Point2& p_pos, CharType p_char, CharType p_next, const Color& p_modulate,
                    bool p_outline) const override {
        const_cast<LogFont*>(this)->calls.push_back(std::to_string(int(p_pos.x)) + ":" + std::to_string(int(p_char)) +
                                                    ">" + std::to_string(int(p_next)) + (p_outline ? "o" : "") +
                                                    (p_modulate == Color(1, 1, 1, 1) ? "" : "m"));
        return 10;
    }
    bool has_outline() const override { return outline; }
};

class RectStyle : public StyleBox {
public:
    mutable CanvasItem* seen_drawing = nullptr;
    void draw(RID p_item, const Rect2& p_rect) const override {
        seen_drawing = get_current_item_drawn();
        VisualServer::get_singleton()->canvas_item_add_rect(p_item, p_rect, Color(1, 0, 0));
    }
};

class FlatTexture : public Texture {
public:
    RID rid;
    RID get_rid() const override { return rid; }
    int get_width() const override { return 4; }
    int get_height() const override { return 2; }
    bool has_alpha() const override { return false; }
    void set_flags(uint32_t) override {}
    uint32_t get_flags() const override { return 0; }
};

class CanvasItemDrawTest : public CanvasSceneTest {
protected:
    // Runs one draw with the hook and returns the item's commands.
    std::vector<const Command*> draw_with(TestItem* p_item, const std::function<void(TestItem*)>& p_hook) {
        p_item->on_draw = p_hook;
        p_item->update();
        MessageQueue::get_singleton()->flush();
        p_item->on_draw = nullptr;
        return commands(p_item);
    }
};

TEST_F(CanvasItemDrawTest, UpdatesCoalesceAndNeedTheTree) {
    TestItem* outside = item("o");
    outside->update();
    EXPECT_FALSE(outside->is_pending_update());
    memdelete(outside);

    TestItem* a = item("a", root());
    frame();
    log.clear();
    a->update();
    a->update();
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(joined(log), "a:draw");
    // An update asked for while drawing has no effect.
    log.clear();
    a->on_draw = [](TestItem* p) { p->update(); };
    a->update();
    MessageQueue::get_singleton()->flush();
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(joined(log), "a:draw");
    EXPECT_FALSE(a->is_pending_update());
}

TEST_F(CanvasItemDrawTest, FirstDrawSendsVisibilityThenDrawThenSignal) {
    TestItem* a = item("a");
    a->log_signal("draw");
    root()->add_child(a);
    frame();
    EXPECT_EQ(joined(log), "a:enter_canvas a:visibility a:draw a:draw a:transform");
    log.clear();
    a->update();
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(joined(log), "a:draw a:draw");
}

TEST_F(CanvasItemDrawTest, HiddenItemsLoseTheirCommandsAndLeftOnesKeepThem) {
    TestItem* a = item("a", root());
    frame();
    EXPECT_EQ(draw_with(a, [](TestItem* p) { p->draw_rect(Rect2(0, 0, 1, 1), Color(1, 1, 1)); }).size(), 1u);
    a->hide();
    log.clear();
    a->update();
    MessageQueue::get_singleton()->flush();
    EXPECT_TRUE(commands(a).empty());
    EXPECT_TRUE(log.empty());

    a->show();
    EXPECT_EQ(draw_with(a, [](TestItem* p) { p->draw_circle(Vector2(), 3, Color(1, 1, 1)); }).size(), 1u);
    a->update();
    root()->remove_child(a);
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(commands(a).size(), 1u); // the callback ran outside the tree
    EXPECT_FALSE(a->is_pending_update());
    memdelete(a);
}

TEST_F(CanvasItemDrawTest, CommandsOutsideTheDrawReportAndAddNothingExceptMeshes) {
    TestItem* a = item("a", root());
    frame();
    reports.clear();
    a->draw_line(Vector2(), Vector2(1, 1), Color(1, 1, 1));
    a->draw_rect(Rect2(0, 0, 1, 1), Color(1, 1, 1));
    a->draw_circle(Vector2(), 1, Color(1, 1, 1));
    a->draw_set_transform_matrix(Transform2D());
    EXPECT_EQ(a->draw_char(Ref<Font>(memnew(LogFont)), Vector2(), "x"), 0);
    EXPECT_EQ(reports.count(), 5u);
    EXPECT_TRUE(reports.has_message_containing("Drawing is only allowed inside NOTIFICATION_DRAW"));
    EXPECT_TRUE(reports.has_error("Condition \"!drawing\" is true."));
    EXPECT_TRUE(commands(a).empty());

    a->draw_mesh(Ref<Mesh>(memnew(Mesh)), Ref<Texture>());
    a->draw_multimesh(Ref<MultiMesh>(memnew(MultiMesh)), Ref<Texture>());
    ASSERT_EQ(commands(a).size(), 2u);
    EXPECT_EQ(commands(a)[0]->type, Command::TYPE_MESH);

    reports.clear();
    a->draw_mesh(Ref<Mesh>(), Ref<Texture>());
    EXPECT_TRUE(reports.has_error("Condition \"p_mesh.is_null()\" is true."));
}

TEST_F(CanvasItemDrawTest, NullResourcesAndBadCharactersReport) {
    TestItem* a = item("a", root());
    frame();
    reports.clear();
    std::vector<float> advances;
    draw_with(a, [&](TestItem* p) {
        p->draw_texture(Ref<Texture>(), Vector2());
        p->draw_texture_rect(Ref<Texture>(), Rect2(), false);
        p->draw_texture_rect_region(Ref<Texture>(), Rect2(), Rect2());
        p->draw_style_box(Ref<StyleBox>(), Rect2());
        p->draw_string(Ref<Font>(), Vector2(), "x");
        Ref<LogFont> font = memnew(LogFont);
        advances.push_back(p->draw_char(font, Vector2(), "ab"));
        advances.push_back(p->draw_char(font, Vector2(), ""));
        advances.push_back(p->draw_char(Ref<Font>(), Vector2(), "a"));
    });
    EXPECT_EQ(advances, (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(reports.has_error("Condition \"p_texture.is_null()\" is true."));
    EXPECT_TRUE(reports.has_error("Condition \"p_style_box.is_null()\" is true."));
    EXPECT_TRUE(reports.has_error("Condition \"p_font.is_null()\" is true."));
    EXPECT_TRUE(reports.has_error("Condition \"p_char.length() != 1\" is true. Returned: 0"));
    EXPECT_TRUE(reports.has_error("Condition \"p_font.is_null()\" is true. Returned: 0"));
    EXPECT_TRUE(commands(a).empty());
}

TEST_F(CanvasItemDrawTest, FontsStyleBoxesAndTexturesDrawThroughTheirResources) {
    TestItem* a = item("a", root());
    frame();
    Ref<LogFont> font = memnew(LogFont);
    font->outline = true;
    Ref<RectStyle> style = memnew(RectStyle);
    Ref<FlatTexture> texture = memnew(FlatTexture);
    float advance = 0;
    const auto cmds = draw_with(a, [&](TestItem* p) {
        advance = p->draw_char(font, Vector2(3, 0), "A", "");
        p->draw_string(font, Vector2(0, 0), "hi");
        p->draw_style_box(style, Rect2(1, 2, 3, 4));
        p->draw_texture(texture, Vector2(5, 6));
    });
    EXPECT_EQ(advance, 10);
    EXPECT_EQ(joined(font->calls), "3:65>0o 3:65>0 0:104>105o 0:104>105 10:105>0o 10:105>0");
    EXPECT_EQ(style->seen_drawing, a);
    EXPECT_EQ(CanvasItem::get_current_item_drawn(), nullptr);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(static_cast<const RasterizerCanvas::Item::CommandRect*>(cmds[0])->rect, Rect2(1, 2, 3, 4));
    EXPECT_EQ(static_cast<const RasterizerCanvas::Item::CommandRect*>(cmds[1])->rect, Rect2(5, 6, 4, 2));
}

TEST_F(CanvasItemDrawTest, DrawRectWarnsOnFilledWidthAndDrawsOutlinesAsFourLines) {
    TestItem* a = item("a", root());
    frame();
    struct Case {
        float width;
        bool antialiased;
        int warnings;
    } cases[] = {{1.0f, false, 0}, {2.0f, false, 1}, {NAN, false, 1}, {1.0f, true, 1}, {3.0f, true, 2}};
    for (const Case& c : cases) {
        reports.clear();
        const auto cmds = draw_with(a, [&](TestItem* p) {
            p->draw_rect(Rect2(0, 0, 5, 5), Color(1, 1, 1), true, c.width, c.antialiased);
        });
        EXPECT_EQ(int(reports.count()), c.warnings) << c.width;
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0]->type, Command::TYPE_RECT);
    }
}

TEST_F(CanvasItemDrawTest, ArcsAndOutlinesMatchTheIndependentModel) {
    struct Arc {
        float cx, cy, radius, start, end;
        int count;
    } arcs[] = {{0, 0, 10, 0, float(Math_PI), 2}, {5, -3, 7.5f, 0.25f, 4.0f, 9}, {0, 0, 1, -1, 1, 33}};
    struct Outline {
        float x, y, w, h, width;
    } outlines[] = {{0, 0, 100, 50, 10}, {0, 0, 100, 50, 1.9f}, {0, 0, 100, 50, 2.0f}, {-3.5f, 2.25f, 7, 9, 5}};

    TempDir dir;
    std::ostringstream in;
    in.precision(9);
    for (const Arc& c : arcs) in << "arc " << c.cx << " " << c.cy << " " << c.radius << " " << c.start << " " << c.end << " " << c.count << "\n";
    for (const Outline& o : outlines) in << "rect " << o.x << " " << o.y << " " << o.w << " " << o.h << " " << o.width << "\n";
    dir.write("in.txt", in.str());
    const std::string oracle = source_dir() + "/tests/scene/2d/draw_oracle.py";
    ASSERT_EQ(run_command("/usr/bin/python3 '" + oracle + "' < '" + (dir / "in.txt").string() + "' > '" +
                          (dir / "out.txt").string() + "'"),
              0);
    std::istringstream out(read_file(dir / "out.txt"));

    for (const Arc& c : arcs) {
        const Vector<Point2> points = CanvasItem::make_arc_points(Vector2(c.cx, c.cy), c.radius, c.start, c.end, c.count);
        ASSERT_EQ(points.size(), c.count);
        for (int i = 0; i < c.count; i++) {
            double x = 0, y = 0;
            out >> x >> y;
            EXPECT_NEAR(points[i].x, x, 1e-5) << i;
            EXPECT_NEAR(points[i].y, y, 1e-5) << i;
        }
    }

    TestItem* a = item("a", root());
    frame();
    for (const Outline& o : outlines) {
        const auto cmds = draw_with(a, [&](TestItem* p) {
            // Antialiased, so that the server keeps thick lines as lines.
            p->draw_rect(Rect2(o.x, o.y, o.w, o.h), Color(1, 1, 1), false, o.width, true);
        });
        ASSERT_EQ(cmds.size(), 4u);
        for (const Command* cmd : cmds) {
            ASSERT_EQ(cmd->type, Command::TYPE_LINE);
            const auto* line = static_cast<const RasterizerCanvas::Item::CommandLine*>(cmd);
            double fx, fy, tx, ty;
            out >> fx >> fy >> tx >> ty;
            EXPECT_EQ(line->from, Vector2(float(fx), float(fy)));
            EXPECT_EQ(line->to, Vector2(float(tx), float(ty)));
            EXPECT_EQ(line->width, o.width);
        }
    }
    ASSERT_TRUE(out);
}

TEST_F(CanvasItemDrawTest, ArcOfOnePointSitsAtTheStartAngle) {
    const Vector<Point2> one = CanvasItem::make_arc_points(Vector2(1, 2), 10, float(Math_PI) / 2, 3, 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_FALSE(std::isnan(one[0].x) || std::isnan(one[0].y));
    EXPECT_NEAR(one[0].x, 1, 1e-5);
    EXPECT_NEAR(one[0].y, 12, 1e-5);
    EXPECT_EQ(CanvasItem::make_arc_points(Vector2(), 1, 0, 1, 0).size(), 0);
}

TEST_F(CanvasItemDrawTest, SetTransformScalesTheRotatedBasis) {
    TestItem* a = item("a", root());
    frame();
    const auto cmds = draw_with(a, [](TestItem* p) {
        p->draw_set_transform(Vector2(4, 5), 0, Vector2(2, 3));
        p->draw_set_transform(Vector2(), float(Math_PI) / 2, Vector2(2, 3));
    });
    ASSERT_EQ(cmds.size(), 2u);
    const Transform2D first = static_cast<const RasterizerCanvas::Item::CommandTransform*>(cmds[0])->xform;
    EXPECT_EQ(first.elements[0], Vector2(2, 0));
    EXPECT_EQ(first.elements[1], Vector2(0, 3));
    EXPECT_EQ(first.elements[2], Vector2(4, 5));
    const Transform2D second = static_cast<const RasterizerCanvas::Item::CommandTransform*>(cmds[1])->xform;
    EXPECT_NEAR(second.elements[0].y, 3, 1e-6); // (cos r * sx, sin r * sy)
    EXPECT_NEAR(second.elements[1].x, -2, 1e-6);
}

TEST_F(CanvasItemDrawTest, UpdateRefusedByAFullQueueCanBeAskedAgain) {
    TestItem* a = item("a", root());
    frame();
    MessageQueue* queue = MessageQueue::get_singleton();
    reports.clear();
    int pushed = 0;
    // The queue is a fixed buffer of some megabytes: fill it to the brim.
    while (queue->push_call(a, "is_visible") == OK && pushed < (1 << 24)) pushed++;
    ASSERT_TRUE(reports.has_message_containing("Message queue out of memory"));
    a->update();
    EXPECT_FALSE(a->is_pending_update());
    queue->flush();
    log.clear();
    a->update();
    EXPECT_TRUE(a->is_pending_update());
    queue->flush();
    EXPECT_EQ(joined(log), "a:draw");
}

TEST_F(CanvasItemDrawTest, ScriptCallsTakeTheDefaults) {
    TestItem* a = item("a", root());
    frame();
    const auto cmds = draw_with(a, [](TestItem* p) {
        p->call("draw_line", Vector2(), Vector2(1, 1), Color(1, 0, 0));
        p->call("draw_rect", Rect2(0, 0, 2, 2), Color(1, 0, 0));
        p->call("draw_polygon", Vector<Vector2>({Vector2(), Vector2(1, 0), Vector2(0, 1)}),
                Vector<Color>({Color(1, 1, 1)}));
    });
    ASSERT_EQ(cmds.size(), 3u);
    const auto* line = static_cast<const RasterizerCanvas::Item::CommandLine*>(cmds[0]);
    EXPECT_EQ(line->width, 1.0f);
    EXPECT_FALSE(line->antialiased);
    EXPECT_EQ(cmds[1]->type, Command::TYPE_RECT);
    EXPECT_EQ(cmds[2]->type, Command::TYPE_POLYGON);
}

} // namespace
} // namespace orvik::test
