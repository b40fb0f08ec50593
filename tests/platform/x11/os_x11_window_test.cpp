#include "tests/platform/x11/x11_os_fixture.h"

#include "drivers/gles_common/gl_loader.h"
#include "servers/visual/visual_server.h"
#include "tests/core/report_catcher.h"
#include "tests/support/golden_image.h"
#include "tests/support/source_paths.h"

using namespace orvik::test;

namespace {

std::string command_output(const std::string& p_command) {
    std::string out;
    FILE* pipe = popen(p_command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    pclose(pipe);
    return out;
}

} // namespace

TEST_F(X11OSTest, OpensAWindowWithAGL33CoreContextAndDrawsTheClearColour) {
    open();
    EXPECT_EQ(os->get_current_video_driver(), OS::VIDEO_DRIVER_GLES3);
    GLVersion version = gl_loader_current_version();
    EXPECT_GE(version.major * 10 + version.minor, 33);
    EXPECT_TRUE(os->is_offscreen_gl_available());
    EXPECT_EQ(os->get_window_size(), Size2(64, 48));

    VisualServer* vs = VisualServer::get_singleton();
    ASSERT_NE(vs, nullptr);
    vs->set_default_clear_color(Color(0.2f, 0.4f, 0.6f, 1.0f));
    // The window shows what its screen-attached viewport draws.
    RID root = vs->viewport_create();
    vs->viewport_set_size(root, 64, 48);
    vs->viewport_attach_to_screen(root, Rect2(0, 0, 64, 48));
    vs->viewport_set_active(root, true);
    vs->draw(false, 0.0);
    RgbaImage frame = read_framebuffer(64, 48);
    EXPECT_EQ(compare_with_golden(frame, orvik::test::test_data_dir() + "/platform/clear_colour_64x48.png", 1), "");
    vs->free(root);
}

TEST_F(X11OSTest, WindowCarriesPidAndClassHints) {
    open();
    ProjectSettings::get_singleton()->set_setting("application/config/name", String::utf8("Tårn"));
    os->set_context(2);
    XSync(os->get_display_connection(), False);
    std::string props = command_output("xprop -id " + window_id() + " _NET_WM_PID WM_CLASS");
    EXPECT_NE(props.find("_NET_WM_PID(CARDINAL) = " + std::to_string(getpid())), std::string::npos) << props;
    EXPECT_NE(props.find("\"Orvik_Engine\", \"T"), std::string::npos) << props;

    ProjectSettings::get_singleton()->set_setting("application/config/name", "");
    os->set_context(2);
    XSync(os->get_display_connection(), False);
    props = command_output("xprop -id " + window_id() + " WM_CLASS");
    EXPECT_NE(props.find("\"Orvik_Engine\", \"Orvik_Engine\""), std::string::npos) << props;
}

TEST_F(X11OSTest, NonResizableWindowGetsEqualMinimumAndMaximumSize) {
    OS::VideoMode mode = small_mode();
    mode.resizable = false;
    open(mode);
    std::string hints = command_output("xprop -id " + window_id() + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 64 by 48"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 64 by 48"), std::string::npos) << hints;
}

TEST_F(X11OSTest, RunLoopDrawsFramesUntilTheMainLoopQuits) {
    open();
    loop->quit_after = 3;
    os->run();
    EXPECT_EQ(loop->idle_frames, 3);
}

TEST_F(X11OSTest, RunWithoutMainLoopReturnsAtOnce) {
    open(small_mode(), false);
    os->run();
    SUCCEED();
}

TEST_F(X11OSTest, FeaturesAndName) {
    EXPECT_EQ(os->get_name(), "X11");
    EXPECT_TRUE(os->has_feature("pc"));
    EXPECT_TRUE(os->has_feature("primary_clipboard"));
    EXPECT_FALSE(os->has_feature("mobile"));
}

TEST(X11OSNoDisplay, InitializeFailsWithoutADisplay) {
    ensure_variant_setup();
    ScopedEnv no_display("DISPLAY", nullptr);
    OS_X11 os;
    os.initialize_core();
    ReportCatcher catcher;
    EXPECT_EQ(os.initialize(OS::VideoMode(), OS::VIDEO_DRIVER_GLES3, 0), ERR_UNAVAILABLE);
    EXPECT_TRUE(catcher.has_message_containing("X11 Display is not available") ||
                catcher.has_error("X11 Display is not available"));
    os.finalize_core();
}
