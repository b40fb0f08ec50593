// The real program from the outside: exit statuses and messages of help,
// version and every kind of bad start (options, project, pack, main scene,
// remote file system), then runs on a private X display: the first frame
// with --quit, the window's title, class and size, and the splash error;
// the default scene tree main loop running frames until its window is
// closed, and a main loop script that makes the game bridge by name.

#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/main/startup_process.h"
#include "tests/support/source_paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace orvik::test {
namespace {

StartupRun startup_run(std::vector<std::string> p_args, std::vector<std::pair<std::string, std::string>> p_env = {},
                       std::vector<std::string> p_unset = {}) {
    StartupProcess p;
    p.unset = std::move(p_unset);
    p.args = std::move(p_args);
    p.env = std::move(p_env);
    p.env.push_back({"LSAN_OPTIONS", "suppressions=" + source_dir() + "/tests/support/lsan.supp:print_suppressions=0"});
    return p.run();
}

bool has(const std::string& p_text, const std::string& p_part) {
    return p_text.find(p_part) != std::string::npos;
}

class StartupTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { ASSERT_FALSE(orvik_program().empty()) << "the orvik program is not built"; }

    std::string project(const std::string& p_settings) {
        dir.write("project.orvik", "config_version=4\n\n" + p_settings);
        return dir.path().string();
    }
};

TEST_F(StartupTest, HelpAndVersionExitZero) {
    StartupRun help = startup_run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(has(help.out, "Usage:")) << help.out;
    StartupRun version = startup_run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(has(version.out, "3.5.2.stable.custom_build")) << version.out;
}

TEST_F(StartupTest, OptionErrorsPrintTheirMessageAndExit255) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--audio-driver"}, "Missing audio driver argument, aborting."},
        {{"--video-driver", "Vulkan"}, "Unknown video driver 'Vulkan', aborting."},
        {{"--resolution", "1280%20720"}, "Invalid resolution '1280 720'"},
        {{"--position"}, "Missing position argument, aborting."},
        {{"--remote-debug", "localhost:70000"}, "Invalid debug host address"},
        {{"--fixed-fps", "30", "--fixed-fps"}, "Missing fixed-fps argument, aborting."},
        {{"--path"}, "Missing relative or absolute path, aborting."},
    };
    for (const Case& c : cases) {
        StartupRun r = startup_run(c.args);
        EXPECT_EQ(r.exit_code, 255) << c.message << "\n" << r.err;
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
    }
}

TEST_F(StartupTest, BadProjectsExit255WithTheirMessage) {
    const std::string missing = "Error: Couldn't load project data at path \"";
    struct Case {
        std::vector<std::string> args;
        const char* out;
        const char* err;
    };
    TempDir empty;
    const std::string no_scene = project("[application]\n\nconfig/name=\"x\"\n");
    const Case cases[] = {
        {{"--path", empty.path().string()}, "Is the .pck file missing?", "ALERT!"},
        {{"--main-pack", (empty / "missing.pck").string()}, "Couldn't load project data", nullptr},
        {{"--path", no_scene}, "Error: Can't run project: no main scene defined in the project.\n", "ALERT!"},
        {{"--path", no_scene, "--remote-fs", "127.0.0.1:7000"}, nullptr, "Could not connect to remotefs: 127.0.0.1:7000."},
        {{"--path", no_scene, "--remote-fs", "localhost"}, nullptr, "Could not connect to remotefs: localhost:6010."},
    };
    for (const Case& c : cases) {
        StartupRun r = startup_run(c.args);
        EXPECT_EQ(r.exit_code, 255) << c.args[0] << "\n" << r.out << r.err;
        if (c.out) {
            EXPECT_TRUE(has(r.out, c.out)) << r.out;
        }
        if (c.err) {
            EXPECT_TRUE(has(r.err, c.err)) << r.err;
        }
    }
}

TEST_F(StartupTest, AWindowThatCannotOpenExits255AfterTheBannerAndTheRootWarning) {
    const std::string root_warning = "Started the engine as `root`/superuser.";
    struct Case {
        const char* user;
        bool silence;
        bool warned;
    };
    const Case cases[] = {{"root", false, true}, {"root", true, false}, {"player", false, false}};
    const std::string path = project("[application]\n\nrun/main_loop_type=\"MainLoop\"\n");
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> env{{"DISPLAY", ":65000"}, {"USER", c.user}};
        std::vector<std::string> unset;
        // Defined, even empty, it silences the warning.
        if (c.silence)
            env.push_back({"ORVIK_SILENCE_ROOT_WARNING", ""});
        else
            unset.push_back("ORVIK_SILENCE_ROOT_WARNING");
        StartupRun r = startup_run({"--path", path, "x"}, env, unset);
        EXPECT_EQ(r.exit_code, 255) << c.user << "\n" << r.err;
        EXPECT_TRUE(has(r.out, "Orvik Engine v")) << r.out;
        EXPECT_EQ(has(r.err, root_warning), c.warned) << c.user << " " << c.silence << "\n" << r.err;
        EXPECT_TRUE(has(r.err, "X11 Display is not available")) << r.err;
    }
}

TEST_F(StartupTest, DebuggerBreakpointsAndQuietSettingsApplyBeforeTheWindow) {
    struct Case {
        std::vector<std::string> extra;
        const char* settings;
        bool banner;
        const char* err;
    };
    const Case cases[] = {
        {{"-d", "-b", "nocolon,res://a.gd:3"}, "", true, "Invalid breakpoint: 'nocolon', expected file:line format."},
        {{"--remote-debug", "127.0.0.1:1"}, "", true, "Remote debugger not available"},
        {{"--quiet"}, "", false, nullptr},
        {{}, "run/disable_stdout=true\n", false, nullptr},
    };
    for (const Case& c : cases) {
        const std::string path =
            project(std::string("[application]\n\nrun/main_loop_type=\"MainLoop\"\n") + c.settings);
        std::vector<std::string> args{"--path", path, "x"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        StartupRun r = startup_run(args, {{"DISPLAY", ":65000"}});
        EXPECT_EQ(r.exit_code, 255) << r.err;
        EXPECT_EQ(has(r.out, "Orvik Engine v"), c.banner) << r.out;
        EXPECT_TRUE(has(r.err, "X11 Display is not available")) << r.err;
        if (c.err) {
            EXPECT_TRUE(has(r.err, c.err)) << r.err;
        }
    }
}

class StartupWindowTest : public StartupTest {
protected:
    XvfbServer xvfb;

    void SetUp() override {
        StartupTest::SetUp();
        if (!xvfb.start()) GTEST_SKIP() << xvfb.error();
    }

    StartupRun run_on_display(std::vector<std::string> p_args) {
        return startup_run(std::move(p_args), {{"DISPLAY", xvfb.display()}});
    }
};

TEST_F(StartupWindowTest, AMissingSplashImageIsReportedAndTheRunGoesOn) {
    const std::string path = project("[application]\n\nrun/main_loop_type=\"MainLoop\"\n"
                                     "boot_splash/image=\"  res://nothing_here.png  \"\n");
    StartupRun r = run_on_display({"--path", path, "x", "--quit"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "Non-existing or invalid boot splash at 'res://nothing_here.png'. Loading default splash."))
        << r.err;
}

TEST_F(StartupWindowTest, VerboseRunsPrintTheApiHashesAndPrintFpsTheVsyncRequest) {
    const std::string path = project("[application]\n\nrun/main_loop_type=\"MainLoop\"\n");
    StartupRun r = run_on_display({"--path", path, "x", "--quit", "-v", "--print-fps"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "CORE API HASH: ")) << r.out;
    EXPECT_TRUE(has(r.out, "EDITOR API HASH: ")) << r.out;
    EXPECT_TRUE(has(r.out, "Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate."))
        << r.out;
    StartupRun quiet = run_on_display({"--path", path, "x", "--quit"});
    EXPECT_FALSE(has(quiet.out, "API HASH")) << quiet.out;
    EXPECT_FALSE(has(quiet.out, "Requested V-Sync")) << quiet.out;
}

TEST_F(StartupWindowTest, AnUnknownMainLoopTypeIsAlertedAndNothingRuns) {
    const std::string path = project("[application]\n\nrun/main_loop_type=\"NoSuchLoop\"\n");
    StartupRun r = run_on_display({"--path", path, "x", "--quit"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "Error: MainLoop type doesn't exist: NoSuchLoop")) << r.err;
}

// Finds the window by its title and, once a few polls have passed (frames
// have run), asks it to close as a window manager's close button does.
struct WindowCloser {
    std::string display;
    std::string title;
    int polls = 0;
    bool sent = false;
    // The window stays open a while once found, long enough for the frame
    // counter's once-a-second line to be printed.
    std::chrono::steady_clock::time_point found_at{};

    static bool poll(int, void* p_user) {
        WindowCloser& self = *static_cast<WindowCloser*>(p_user);
        if (self.sent || ++self.polls < 3) return true;
        if (self.found_at != std::chrono::steady_clock::time_point{}) {
            if (std::chrono::steady_clock::now() - self.found_at < std::chrono::milliseconds(2500)) return true;
        }
        const std::string find = "DISPLAY=" + self.display + " xdotool search --name '^" + self.title + "$' 2>/dev/null";
        FILE* pipe = popen(find.c_str(), "r");
        if (!pipe) return true;
        char line[64] = {};
        const bool found = fgets(line, sizeof(line), pipe) != nullptr;
        pclose(pipe);
        if (!found) return true;
        if (self.found_at == std::chrono::steady_clock::time_point{}) {
            self.found_at = std::chrono::steady_clock::now();
            return true;
        }
        const std::string close = "DISPLAY=" + self.display + " python3 " + source_dir() +
                                  "/tests/main/close_window.py " + std::to_string(std::strtoul(line, nullptr, 10));
        self.sent = std::system(close.c_str()) == 0;
        return true;
    }
};

TEST_F(StartupWindowTest, TheDefaultSceneTreeRunsFramesUntilItsWindowIsClosedAndExitsZero) {
    const std::string path = project("[application]\n\nconfig/name=\"OrvikCloseProbe\"\n");
    WindowCloser closer{xvfb.display(), "OrvikCloseProbe"};
    StartupProcess p;
    p.args = {"--path", path, "x", "--print-fps"};
    p.env = {{"DISPLAY", xvfb.display()},
             {"LSAN_OPTIONS", "suppressions=" + source_dir() + "/tests/support/lsan.supp:print_suppressions=0"}};
    p.poll = &WindowCloser::poll;
    p.poll_user = &closer;
    StartupRun r = p.run();
    // The scene tree names the window after the project: finding it by that
    // title shows the tree is the main loop.
    EXPECT_TRUE(closer.sent) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Project FPS: ")) << r.out;
    EXPECT_FALSE(has(r.err, "MainLoop type doesn't exist")) << r.err;
}

TEST_F(StartupWindowTest, QuitEndsTheSceneTreeRunAfterItsFirstFrame) {
    const std::string path = project("[application]\n\nconfig/name=\"OrvikQuitProbe\"\n");
    StartupRun r = run_on_display({"--path", path, "x", "--quit"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(has(r.err, "ERROR")) << r.err;
}

TEST_F(StartupWindowTest, AMainLoopScriptMakesTheGameBridgeByNameAndTalksToIt) {
    const std::string path = project("[application]\n\nconfig/name=\"x\"\n");
    const std::string script = source_dir() + "/tests/data/ovscript/programs/velko_runtime.ov";
    StartupRun r = run_on_display({"--path", path, "x", "-s", script});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // A query before the player exists answers null; a command reports the
    // runtime's error about the missing player.
    EXPECT_TRUE(has(r.out, "\nnull\ninvalid player handle 0\n")) << r.out;
}

} // namespace
} // namespace orvik::test
