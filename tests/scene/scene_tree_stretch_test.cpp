// The root viewport's stretch against an independent model in Python
// (single precision where the engine computes in single precision), with a
// real raster server that records the black bars.

#include <sstream>

#include "servers/visual/visual_server_raster.h"
#include "tests/scene/scene_fixture.h"
#include "tests/servers/visual/recording_rasterizer.h"
#include "tests/support/source_paths.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

namespace {

class BarRecordingServer : public VisualServerRaster {
public:
    int bars[4] = {-1, -1, -1, -1};
    void black_bars_set_margins(int p_left, int p_top, int p_right, int p_bottom) override {
        bars[0] = p_left;
        bars[1] = p_top;
        bars[2] = p_right;
        bars[3] = p_bottom;
        VisualServerRaster::black_bars_set_margins(p_left, p_top, p_right, p_bottom);
    }
};

struct StretchCase {
    int mode;
    int aspect;
    float min_w;
    float min_h;
    float shrink;
    float video_w;
    float video_h;
};

} // namespace

class SceneTreeStretchTest : public SceneTreeTest {
protected:
    BarRecordingServer* server = nullptr;

    void SetUp() override {
        ensure_scene_setup();
        RecordingRasterizer::make_current(false);
        server = memnew(BarRecordingServer);
        SceneTreeTest::SetUp();
    }
    void TearDown() override {
        SceneTreeTest::TearDown();
        memdelete(server);
        RecordingRasterizer::clear_current();
    }

    // The state of the root and the bars, in the oracle's line format.
    std::vector<double> observed() const {
        Viewport* r = root();
        const Rect2 rect = r->get_attach_to_screen_rect();
        return {r->get_size().x,  r->get_size().y,  rect.position.x, rect.position.y,
                rect.size.x,      rect.size.y,      double(r->is_size_override_enabled()),
                r->get_size_override().x, r->get_size_override().y,
                double(r->is_size_override_stretch_enabled()),
                double(server->bars[0]), double(server->bars[1]), double(server->bars[2]), double(server->bars[3])};
    }
};

TEST_F(SceneTreeStretchTest, RootMatchesTheIndependentModel) {
    const StretchCase cases[] = {
        {1, 1, 1024, 600, 1, 1280, 600},   // wider window, keep: side bars of 128
        {1, 4, 1024, 600, 1, 1280, 600},   // expand: no bars, wider viewport
        {1, 1, 1024, 600, 1, 2048, 1200},  // exactly twice: no bars
        {1, 1, 1024, 600, 1, 1024, 900},   // taller, keep: top and bottom bars
        {1, 2, 1024, 600, 1, 1024, 900},   // taller, keep width: grows in height
        {1, 3, 1024, 600, 1, 1024, 900},   // taller, keep height: bars
        {1, 3, 1024, 600, 2, 1500, 600},   // wider, keep height, shrink 2
        {1, 0, 1024, 600, 1, 333, 777},    // ignore: stretched, no bars
        {1, 1, 100, 100, 1, 103, 100},     // a difference of 3: bars of 2
        {2, 1, 640, 480, 1, 1000, 600},    // viewport mode, keep
        {2, 4, 640, 480, 2, 1000, 600},    // viewport mode, expand, shrink 2
        {2, 2, 640, 480, 1.5, 700, 1000},  // viewport mode, keep width, odd shrink
        {0, 0, 0, 0, 1, 800, 600},         // disabled
        {0, 0, 0, 0, 3, 800, 601},         // disabled with shrink
        {1, 1, 1023.9f, 599.9f, 1, 1280, 600}, // base size truncated to 1023 by 599
    };

    TempDir dir;
    std::ostringstream in;
    for (const StretchCase& c : cases) {
        in << c.mode << " " << c.aspect << " " << c.min_w << " " << c.min_h << " " << c.shrink << " " << c.video_w
           << " " << c.video_h << "\n";
    }
    dir.write("in.txt", in.str());
    const std::string oracle = source_dir() + "/tests/scene/stretch_oracle.py";
    ASSERT_EQ(run_command("/usr/bin/python3 '" + oracle + "' < '" + (dir / "in.txt").string() + "' > '" +
                          (dir / "out.txt").string() + "'"),
              0);
    std::istringstream out(read_file(dir / "out.txt"));

    for (const StretchCase& c : cases) {
        std::vector<double> expected(14);
        for (double& v : expected) out >> v;
        ASSERT_TRUE(out) << "oracle output ended early";

        scene_test_os().window_size = Size2(c.video_w, c.video_h);
        tree->idle(0.0f); // takes the window size
        for (int& b : server->bars) b = -1;
        tree->set_screen_stretch(SceneTree::StretchMode(c.mode), SceneTree::StretchAspect(c.aspect),
                                 Size2(c.min_w, c.min_h), c.shrink);
        std::vector<double> got = observed();
        if (c.mode == 2) {
            // Viewport mode turns the override off; its stored size is not part of the result.
            got[7] = expected[7];
            got[8] = expected[8];
        }
        EXPECT_EQ(got, expected) << "mode " << c.mode << " aspect " << c.aspect << " window " << c.video_w << "x"
                                 << c.video_h;
    }
}

TEST_F(SceneTreeStretchTest, DegenerateSizesKeepTheLastConfiguration) {
    scene_test_os().window_size = Size2(1280, 600);
    tree->idle(0.0f);
    tree->set_screen_stretch(SceneTree::STRETCH_MODE_2D, SceneTree::STRETCH_ASPECT_KEEP, Size2(1024, 600), 1);
    const std::vector<double> before = observed();

    struct Case {
        Size2 window;
        Size2 base;
        float shrink;
    } cases[] = {
        {Size2(0, 0), Size2(1024, 600), 1},      // minimised window
        {Size2(1280, 600), Size2(0, 600), 1},    // empty base size
        {Size2(1280, 600), Size2(1024, 600), 0}, // shrink 0
    };
    for (const Case& c : cases) {
        scene_test_os().window_size = c.window;
        tree->idle(0.0f);
        tree->set_screen_stretch(SceneTree::STRETCH_MODE_2D, SceneTree::STRETCH_ASPECT_KEEP, c.base, c.shrink);
        EXPECT_EQ(observed(), before);
    }
    tree->set_screen_stretch(SceneTree::STRETCH_MODE_DISABLED, SceneTree::STRETCH_ASPECT_IGNORE, Size2(), 0);
    EXPECT_EQ(observed(), before);
}

TEST_F(SceneTreeStretchTest, ResizingEmitsScreenResizedOnce) {
    Node* listener = make("L", false);
    int resized = 0;
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_method("_on_resized", [&](Object*, const Variant**, int, Variant::CallError&) {
        resized++;
        return Variant();
    });
    attach_script(listener, script);
    tree->connect("screen_resized", listener, "_on_resized");
    scene_test_os().window_size = Size2(641, 480);
    tree->idle(0.1f);
    tree->idle(0.1f);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(root()->get_size(), Size2(641, 480));
    memdelete(listener);
}

} // namespace orvik::test
