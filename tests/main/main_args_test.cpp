// The start-up command line: gathering and normalising the arguments, each
// option's refusal with its message on standard output, the values the
// options record, the mended range checks, and the help and version texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "main/main_args.h"
#include "main/main_help.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

namespace {

struct ParseRun {
    Error err = OK;
    MainArgs args;
    std::vector<std::string> user_args;
    std::string out;
};

class MainArgsTest : public ::testing::Test {
protected:
    Engine engine;

    void SetUp() override { orvik::test::test_os(); }

    ParseRun parse(std::vector<std::string> p_argv) {
        std::vector<char*> raw;
        for (std::string& a : p_argv) raw.push_back(a.data());
        ParseRun run;
        List<String> user;
        ::testing::internal::CaptureStdout();
        run.err = main_parse_args(main_gather_args(int(raw.size()), raw.data()), run.args, user);
        run.out = ::testing::internal::GetCapturedStdout();
        for (const List<String>::Element* e = user.front(); e; e = e->next())
            run.user_args.push_back(e->get().utf8().get_data());
        return run;
    }
};

TEST_F(MainArgsTest, NoArgumentsKeepEveryInitialValue) {
    ParseRun run = parse({});
    EXPECT_EQ(run.err, OK);
    EXPECT_TRUE(run.user_args.empty());
    EXPECT_EQ(run.args.fixed_fps, -1);
    EXPECT_EQ(run.args.video_mode.width, 1024);
    EXPECT_EQ(run.args.video_mode.height, 600);
    EXPECT_TRUE(run.args.video_mode.resizable);
    EXPECT_EQ(run.args.project_path, String("."));
    EXPECT_EQ(run.args.render_thread_mode, -1);
    EXPECT_EQ(run.out, "");
}

TEST_F(MainArgsTest, RefusalsPrintTheirMessageOnStandardOutput) {
    struct Case {
        std::vector<std::string> argv;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--audio-driver"}, "Missing audio driver argument, aborting.\n"},
        {{"--video-driver"}, "Missing video driver argument, aborting.\n"},
        {{"--resolution"}, "Missing resolution argument, aborting.\n"},
        {{"--position"}, "Missing position argument, aborting.\n"},
        {{"--tablet-driver"}, "Missing tablet driver argument, aborting.\n"},
        {{"-l"}, "Missing language argument, aborting.\n"},
        {{"--remote-fs"}, "Missing remote filesystem address, aborting.\n"},
        {{"--remote-fs-password"}, "Missing remote filesystem password, aborting.\n"},
        {{"--render-thread"}, "Missing render thread mode argument, aborting.\n"},
        {{"-q", "--path"}, "Missing relative or absolute path, aborting.\n"},
        {{"-b"}, "Missing list of breakpoints, aborting.\n"},
        {{"game", "--frame-delay"}, "Missing frame delay argument, aborting.\n"},
        {{"--time-scale"}, "Missing time scale argument, aborting.\n"},
        {{"--main-pack"}, "Missing path to main pack file, aborting.\n"},
        {{"--remote-debug"}, "Missing remote debug host address, aborting.\n"},
        {{"--allow_focus_steal_pid"}, "Missing editor PID argument, aborting.\n"},
        {{"--fixed-fps"}, "Missing fixed-fps argument, aborting.\n"},
        {{"--resolution", "1280x"}, "Invalid resolution '1280x', width and height must be above 0.\n"},
        {{"--resolution", "x720"}, "Invalid resolution 'x720', width and height must be above 0.\n"},
        {{"--resolution", "1280X720"}, "Invalid resolution '1280X720', it should be e.g. '1280x720'.\n"},
        // The argument is shown as interpreted, after normalisation.
        {{"--resolution", " 12%2080 "}, "Invalid resolution '12 80', it should be e.g. '1280x720'.\n"},
        {{"--position", "80;128"}, "Invalid position '80;128', it should be e.g. '80,128'.\n"},
        {{"--tablet-driver", "wintab"}, "Unknown tablet driver 'wintab', aborting.\n"},
        {{"--video-driver", "gles3"},
         "Unknown video driver 'gles3', aborting.\nValid options are 'GLES3' and 'GLES2'.\n"},
        {{"--remote-debug", "localhost"},
         "Invalid debug host address, it should be of the form <host/IP>:<port>.\n"},
        // Ports that would be truncated or are no port at all.
        {{"--remote-debug", "localhost:70000"},
         "Invalid debug host address, it should be of the form <host/IP>:<port>.\n"},
        {{"--remote-debug", "localhost:0"},
         "Invalid debug host address, it should be of the form <host/IP>:<port>.\n"},
        {{"--remote-debug", "localhost:"},
         "Invalid debug host address, it should be of the form <host/IP>:<port>.\n"},
        {{"--remote-debug", "localhost:-6007"},
         "Invalid debug host address, it should be of the form <host/IP>:<port>.\n"},
        // A repeated option is checked again.
        {{"--resolution", "800x600", "--resolution", "0x600"},
         "Invalid resolution '0x600', width and height must be above 0.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        ParseRun run = parse(c.argv);
        EXPECT_EQ(run.err, ERR_INVALID_PARAMETER);
        EXPECT_EQ(run.out, c.message);
    }
}

TEST_F(MainArgsTest, AnUnknownAudioDriverListsTheKnownOnes) {
    OS* os = OS::get_singleton();
    std::string list;
    const int count = os->get_audio_driver_count();
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += i == count - 1 ? " and " : ", ";
        list += std::string("'") + os->get_audio_driver_name(i) + "'";
    }
    ParseRun run = parse({"--audio-driver", "Nothing"});
    EXPECT_EQ(run.err, ERR_INVALID_PARAMETER);
    EXPECT_EQ(run.out, "Unknown audio driver 'Nothing', aborting.\nValid options are " + list + ".\n");
    if (count > 0) {
        ParseRun ok = parse({"--audio-driver", os->get_audio_driver_name(count - 1)});
        EXPECT_EQ(ok.err, OK);
        EXPECT_EQ(ok.args.audio_driver, String(os->get_audio_driver_name(count - 1)));
    }
}

TEST_F(MainArgsTest, ArgumentsAreStrippedAndSpacesWrittenAsPercent20) {
    ParseRun run = parse({"  --verbose  ", "my%20level", "-l", " fr%20CA", "--main-pack", "a%20b%20c.pck"});
    EXPECT_EQ(run.err, OK);
    EXPECT_TRUE(OS::get_singleton()->is_stdout_verbose());
    OS::get_singleton()->set_stdout_verbose(false);
    EXPECT_EQ(run.user_args, (std::vector<std::string>{"my level"}));
    EXPECT_EQ(run.args.locale, String("fr CA"));
    EXPECT_EQ(run.args.main_pack, String("a b c.pck"));
}

TEST_F(MainArgsTest, OptionsRecordTheirValues) {
    ParseRun run = parse({"--resolution",
                          "800x600",
                          "--resolution",
                          "1280x720x9",
                          "-f",
                          "-w",
                          "--position",
                          "-5,20",
                          "-m",
                          "--render-thread",
                          "fast",
                          "-b",
                          "a.gd:3,,b.gd:7",
                          "--fixed-fps",
                          "60",
                          "--frame-delay",
                          "15",
                          "--remote-debug",
                          "127.0.0.1:6007",
                          "--unknown",
                          "value",
                          "--allow_focus_steal_pid",
                          "12345678901",
                          "--disable-vsync-via-compositor",
                          "-q"});
    ASSERT_EQ(run.err, OK);
    const MainArgs& a = run.args;
    EXPECT_EQ(a.video_mode.width, 1280);
    EXPECT_EQ(a.video_mode.height, 720);
    EXPECT_TRUE(a.forced_resolution);
    EXPECT_TRUE(a.init_fullscreen && a.init_windowed && a.init_maximized && a.video_mode.maximized);
    EXPECT_TRUE(a.init_use_custom_pos);
    EXPECT_EQ(a.init_custom_pos, Vector2(-5, 20));
    EXPECT_EQ(a.render_thread_mode, -1);
    ASSERT_EQ(a.breakpoints.size(), 3);
    EXPECT_EQ(a.breakpoints[1], String());
    EXPECT_EQ(a.breakpoints[2], String("b.gd:7"));
    EXPECT_EQ(a.fixed_fps, 60);
    EXPECT_EQ(a.frame_delay, 15);
    EXPECT_EQ(a.debug_mode, String("remote"));
    EXPECT_EQ(a.debug_host, String("127.0.0.1:6007"));
    EXPECT_EQ(a.allow_focus_steal_pid, 12345678901LL);
    EXPECT_TRUE(a.compositor_override);
    EXPECT_FALSE(a.video_mode.vsync_via_compositor);
    EXPECT_TRUE(a.auto_quit);
    EXPECT_EQ(run.user_args, (std::vector<std::string>{"--unknown", "value"}));

    EXPECT_EQ(parse({"--render-thread", "separate"}).args.render_thread_mode, 2);
    EXPECT_EQ(parse({"--remote-debug", "h:1"}).err, OK);
    EXPECT_EQ(parse({"--remote-debug", "h:65535"}).err, OK);
}

TEST_F(MainArgsTest, AnOptionTakesTheNextEntryWhateverItLooksLike) {
    ParseRun run = parse({"--path", "--quit"});
    EXPECT_EQ(run.err, OK);
    EXPECT_FALSE(run.args.auto_quit);
    // No folder of that name: it becomes the project path instead.
    EXPECT_EQ(run.args.project_path, String("--quit"));
}

TEST_F(MainArgsTest, AtOnceEffectsReachTheEngineAndOS) {
    ParseRun run = parse({"--time-scale", "0.25", "-d", "--enable-delta-smoothing", "--no-window"});
    EXPECT_EQ(run.err, OK);
    EXPECT_FLOAT_EQ(engine.get_time_scale(), 0.25f);
    OS* os = OS::get_singleton();
    EXPECT_TRUE(os->is_stdout_debug_enabled());
    EXPECT_TRUE(os->is_delta_smoothing_enabled());
    EXPECT_TRUE(os->is_no_window_mode_enabled());
    EXPECT_EQ(run.args.debug_mode, String("local"));
    EXPECT_TRUE(run.args.delta_smoothing_override);
    os->set_stdout_debug(false);
    os->set_delta_smoothing(false);
    os->set_no_window_mode(false);
}

TEST_F(MainArgsTest, FixedRateAndFrameDelayOutOfRangeAreReportedAndDropped) {
    struct Case {
        std::vector<std::string> argv;
        int fixed_fps;
        int frame_delay;
        bool warned;
    };
    const std::vector<Case> cases = {
        {{"--fixed-fps", "0"}, -1, 0, true},    {{"--fixed-fps", "-30"}, -1, 0, true},
        {{"--fixed-fps", "abc"}, -1, 0, true},  {{"--fixed-fps", "-1"}, -1, 0, false},
        {{"--fixed-fps", "1"}, 1, 0, false},    {{"--frame-delay", "-5"}, -1, 0, true},
        {{"--frame-delay", "0"}, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
        orvik::test::ReportCatcher catcher;
        ParseRun run = parse(c.argv);
        EXPECT_EQ(run.err, OK);
        EXPECT_EQ(run.args.fixed_fps, c.fixed_fps);
        EXPECT_EQ(run.args.frame_delay, c.frame_delay);
        EXPECT_EQ(catcher.count() > 0, c.warned);
    }
}

TEST_F(MainArgsTest, HelpAndVersionStopInterpretation) {
    ParseRun help = parse({"--unknown", "--help", "--resolution"});
    EXPECT_EQ(help.err, ERR_HELP);
    EXPECT_TRUE(help.args.show_help);
    EXPECT_EQ(help.out, "");

    ParseRun slash = parse({"/?", "--version"});
    EXPECT_EQ(slash.err, ERR_HELP);
    EXPECT_TRUE(slash.args.show_help);

    ParseRun version = parse({"--version", "--help", "--fixed-fps"});
    EXPECT_EQ(version.err, ERR_HELP);
    EXPECT_FALSE(version.args.show_help);
    EXPECT_EQ(version.out, std::string(get_full_version_string().utf8().get_data()) + "\n");
}

TEST_F(MainArgsTest, AProjectFileArgumentEntersItsFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    orvik::test::TempDir dir;
    std::filesystem::create_directories(dir / "game");
    std::filesystem::current_path(dir.path());

    ParseRun run = parse({"game/project.orvik"});
    EXPECT_EQ(run.err, OK);
    EXPECT_TRUE(run.user_args.empty());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir / "game"));

    ParseRun bare = parse({"project.orvik"});
    EXPECT_EQ(bare.err, OK);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir / "game"));

    ParseRun path = parse({"--path", (dir / "game").string()});
    EXPECT_EQ(path.args.project_path, String("."));

    std::filesystem::current_path(before);
}

TEST(MainHelpTest, FullVersionStringCarriesNineDigitsOfTheRevision) {
    EXPECT_EQ(get_full_version_string(String()), String("3.5.2.stable.custom_build"));
    const String hash = "0123456789abcdef0123456789abcdef01234567";
    const String full = get_full_version_string(hash);
    EXPECT_EQ(full, String("3.5.2.stable.custom_build.012345678"));
    EXPECT_EQ(full.length(), 35);
}

TEST(MainHelpTest, HelpLinesLineUpAndNameTheDrivers) {
    orvik::test::test_os();
    ::testing::internal::CaptureStdout();
    main_print_help("./bin/orvik");
    const std::string out = ::testing::internal::GetCapturedStdout();

    std::vector<std::string> lines;
    for (size_t from = 0, nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(out.substr(from, nl - from));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Orvik Engine v" + std::string(get_full_version_string().utf8().get_data()) +
                            " - https://orvik.dev");
    EXPECT_NE(out.find("\nUsage: ./bin/orvik [options] [path to scene or 'project.orvik' file]\n\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n\nGeneral options:\n  -h, --help" + std::string(23, ' ') +
                       "Display this help message.\n"),
              std::string::npos);
    EXPECT_NE(
        out.find("  --video-driver <driver>" + std::string(10, ' ') + "Video driver ('GLES3', 'GLES2').\n"),
        std::string::npos);
    EXPECT_NE(
        out.find("  --tablet-driver" + std::string(18, ' ') + "Tablet input driver () (Windows only).\n"),
        std::string::npos);
    EXPECT_NE(out.find("comma-separated pairs, no spaces (use %20 instead).\n"), std::string::npos);
    EXPECT_EQ(lines.back(), "  --check-only" + std::string(21, ' ') +
                                "Only parse for errors and quit (use with --script).");
    EXPECT_EQ(out.find("--skip-breakpoints"), std::string::npos);
    EXPECT_EQ(out.find("--allow_focus_steal_pid"), std::string::npos);

    // Every option line starts its description at column 35.
    int option_lines = 0;
    for (const std::string& line : lines) {
        if (line.rfind("  -", 0) != 0) continue;
        ++option_lines;
        SCOPED_TRACE(line);
        ASSERT_GT(line.size(), 35u);
        EXPECT_EQ(line[34], ' ');
        EXPECT_NE(line[35], ' ');
    }
    EXPECT_EQ(option_lines, 39);
}

} // namespace
