#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/message_queue.h"
#include "core/os/midi_driver.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "core/resource.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

using orvik::test::U;
using orvik::test::S;

} // namespace

TEST(OS, FeatureTagsInOrder) {
    TestOS& os = test_os();
    for (const char* tag : {"Unix", "release", "standalone", "64", "x86_64", "pc"})
        EXPECT_TRUE(os.has_feature(tag)) << tag;
    EXPECT_FALSE(os.has_feature("debug"));
    EXPECT_FALSE(os.has_feature("Release"));

    os.set_has_server_feature_callback([](const String& p_feature) { return p_feature == "server"; });
    EXPECT_TRUE(os.has_feature("server"));
    os.set_has_server_feature_callback(nullptr);

    ensure_variant_setup(); // the settings hold values under interned names
    ProjectSettings settings;
    settings.set_setting("_custom_features", "debug");
    EXPECT_TRUE(os.has_feature("debug"));
}

TEST(OS, SafeDirNamesAndOrientations) {
    TestOS& os = test_os();
    EXPECT_EQ(U(os.get_safe_dir_name(" my:dir? ")), "my-dir-");
    EXPECT_EQ(U(os.get_safe_dir_name("a/b")), "a-b");
    EXPECT_EQ(U(os.get_safe_dir_name("a\\b")), "a-b");
    EXPECT_EQ(U(os.get_safe_dir_name("../x", true)), "-/x");
    EXPECT_EQ(U(os.get_safe_dir_name("<a|b>*\"", true)), "-a-b---");

    EXPECT_EQ(OS::get_screen_orientation_from_string("landscape"), OS::SCREEN_LANDSCAPE);
    EXPECT_EQ(OS::get_screen_orientation_from_string("Portrait"), OS::SCREEN_LANDSCAPE);
    EXPECT_EQ(OS::get_screen_orientation_from_string("portrait"), OS::SCREEN_PORTRAIT);
    EXPECT_EQ(OS::get_screen_orientation_from_string("sensor"), OS::SCREEN_SENSOR);
}

TEST(OS, LocaleLanguageAndExitCode) {
    TestOS& os = test_os();
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(U(os.get_locale()), "pt_BR");
    EXPECT_EQ(U(os.get_locale_language()), "pt");
    unsetenv("LANG");
    EXPECT_EQ(U(os.get_locale()), "en");
    EXPECT_EQ(U(os.get_locale_language()), "en");

    EXPECT_FALSE(os.is_custom_exit_code());
    os.set_exit_code(3);
    EXPECT_TRUE(os.is_custom_exit_code());
    EXPECT_EQ(os.get_exit_code(), 3);
}

TEST(OS, IsoDateTimeWithZones) {
    TestOS& os = test_os();
    os.fake_calendar = true;
    os.fake_date.year = 2024;
    os.fake_date.month = 3;
    os.fake_date.day = 5;
    os.fake_time.hour = 7;
    os.fake_time.minute = 8;
    os.fake_time.second = 9;
    EXPECT_EQ(U(os.get_iso_date_time(true)), "2024-03-05T07:08:09Z");
    os.fake_zone.bias = 60;
    EXPECT_EQ(U(os.get_iso_date_time(false)), "2024-03-05T07:08:09+0100");
    os.fake_zone.bias = -90;
    EXPECT_EQ(U(os.get_iso_date_time(false)), "2024-03-05T07:08:09-0130");
    os.fake_calendar = false;
}

TEST(OS, FramePacingCarriesAtMostOneFrameOfDebt) {
    TestOS& os = test_os();
    Engine engine;
    os.fake_clock = true;
    os.fake_ticks = 0;
    OS::reset_frame_target_ticks();
    auto frame = [&](uint64_t p_work_usec, bool p_can_draw = true) {
        os.fake_ticks += p_work_usec;
        uint64_t before = os.slept_usec;
        os.add_frame_delay(p_can_draw);
        return os.slept_usec - before;
    };

    // Defaults: nothing sleeps; a frame that cannot be drawn sleeps the
    // low-processor sleep.
    EXPECT_EQ(frame(0), 0u);
    EXPECT_EQ(frame(0, false), 10000u);

    engine.set_target_fps(60);
    os.fake_ticks = 0;
    OS::reset_frame_target_ticks();
    for (int i = 0; i < 3; i++) EXPECT_EQ(frame(1000), 15666u) << "every frame lasts 16666 microseconds";

    // After a frame of 100 ms the next does not sleep; the debt carried is at
    // most one frame, so pacing resumes within two frames.
    EXPECT_EQ(frame(100000), 0u);
    uint64_t caught_up = frame(0) + frame(0);
    EXPECT_EQ(caught_up, 16666u);
    EXPECT_EQ(frame(0), 16666u);

    engine.set_target_fps(0);
    os.set_low_processor_usage_mode(true);
    os.set_low_processor_usage_mode_sleep_usec(0);
    EXPECT_EQ(frame(0), 0u);
    os.set_low_processor_usage_mode(false);
    os.set_low_processor_usage_mode_sleep_usec(10000);
    os.fake_clock = false;
}

TEST(OS, ConsoleDialogAcceptsTheNumbersItShows) {
    TestOS& os = test_os();
    Vector<String> buttons;
    buttons.push_back("OK");
    buttons.push_back("Cancel");
    // "0" and "3" name no button of "1=OK, 2=Cancel"; "2" is Cancel, index 1.
    os.stdin_lines = {"0", "3", "abc", " 2 "};
    EXPECT_EQ(os.console_dialog_choose("Title", "Text", buttons), 1);
    os.stdin_lines = {"1"};
    EXPECT_EQ(os.console_dialog_choose("Title", "Text", buttons), 0);

    ReportCatcher catcher;
    os.stdin_lines.clear(); // closed input: gives up instead of spinning
    EXPECT_EQ(os.console_dialog_choose("Title", "Text", buttons), -1);

    os.stdin_lines = {""};
    EXPECT_EQ(U(os.console_dialog_input("T", "D", "partial")), "partial");
    os.stdin_lines = {"typed\n"};
    EXPECT_EQ(U(os.console_dialog_input("T", "D", "partial")), "typed");
}

TEST(OS, ReportsReachTheLoggers) {
    TestOS& os = test_os();
    struct Catch : Logger {
        std::string text;
        void logv(const char* p_format, va_list p_list, bool) override {
            char buf[512];
            vsnprintf(buf, sizeof(buf), p_format, p_list);
            text += buf;
        }
    };
    Catch* c = memnew(Catch);
    os.add_logger(c);
    ERR_PRINT("something broke");
    WARN_PRINT("careful");
    os.print("plain %d\n", 42);
    EXPECT_NE(c->text.find("ERROR: something broke\n   at: "), std::string::npos) << c->text;
    EXPECT_NE(c->text.find("WARNING: careful\n"), std::string::npos);
    EXPECT_NE(c->text.find("plain 42\n"), std::string::npos);
}

namespace {

// Records the answers the dialogs deliver through the message queue.
class DialogTarget : public Object {
    ORVCLASS(DialogTarget, Object);

public:
    std::vector<std::string> heard;
    void chosen(int p_index) { heard.push_back("chosen " + std::to_string(p_index)); }
    void typed(bool p_ok, const String& p_text) { heard.push_back((p_ok ? "typed " : "cancelled ") + U(p_text)); }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("chosen", &DialogTarget::chosen);
        ClassDB::bind_method("typed", &DialogTarget::typed);
    }
};

} // namespace

TEST(OS, DialogAnswersArriveAtTheNextFlush) {
    ensure_variant_setup();
    ClassDB::register_class<DialogTarget>();
    TestOS& os = test_os();
    MessageQueue queue;
    DialogTarget target;
    Vector<String> buttons;
    buttons.push_back("OK");
    buttons.push_back("Cancel");

    os.stdin_lines = {"9", "2"};
    EXPECT_EQ(os.dialog_show("T", "D", buttons, &target, "chosen"), OK);
    os.stdin_lines = {"1"};
    EXPECT_EQ(os.dialog_show("T", "D", buttons, nullptr, "chosen"), OK); // no target: nothing to call
    os.stdin_lines = {""};
    EXPECT_EQ(os.dialog_input_text("T", "D", "partial", &target, "typed"), OK);
    os.stdin_lines = {" name "};
    EXPECT_EQ(os.dialog_input_text("T", "D", "partial", &target, "typed"), OK);
    EXPECT_TRUE(target.heard.empty()); // deferred until the flush
    queue.flush();
    EXPECT_EQ(target.heard, (std::vector<std::string>{"chosen 1", "typed partial", "typed name"}));

    ReportCatcher catcher;
    EXPECT_EQ(os.dialog_input_text("T", "D", "p", nullptr, "typed"), FAILED);
    EXPECT_TRUE(catcher.has_error("Condition \"!p_obj\" is true. Returned: FAILED"));
    EXPECT_EQ(os.dialog_input_text("T", "D", "p", &target, ""), FAILED);
    EXPECT_TRUE(catcher.has_error("Condition \"p_callback == \"\"\" is true. Returned: FAILED"));
    os.stdin_lines.clear();
    EXPECT_EQ(os.dialog_show("T", "D", buttons, &target, "chosen"), FAILED); // closed input
    queue.flush();
    EXPECT_EQ(target.heard.size(), 3u);
}

namespace {

// A resource whose text form asks for a second listing into a file while
// the first one is still writing.
class NestingResource : public Resource {
    ORVCLASS(NestingResource, Resource);

public:
    String nested_path;
    String to_string() override {
        if (!nested_path.empty()) OS::get_singleton()->print_all_resources(nested_path);
        return "Nesting";
    }
};

} // namespace

TEST(OS, AllResourcesAreListedIntoAFileOnce) {
    ensure_variant_setup();
    TestOS& os = test_os();
    TempDir dir;
    Ref<Resource> res;
    res.instance();
    res->set_name("hero");
    Ref<NestingResource> nesting;
    nesting.instance();
    nesting->set_name("outer");
    nesting->nested_path = S(dir / "nested.txt");

    ReportCatcher catcher;
    os.print_all_resources(S(dir / "all.txt"));
    std::string listed = read_file(dir / "all.txt");
    EXPECT_NE(listed.find(" - hero - \n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Nesting - outer - \n"), std::string::npos) << listed;
    EXPECT_TRUE(catcher.has_error("Condition \"p_to_file != \"\" && _OSPRF\" is true."));
    EXPECT_FALSE(std::filesystem::exists(dir / "nested.txt"));

    catcher.clear();
    nesting->nested_path = String();
    os.print_all_resources(S(dir / "missing" / "x.txt"));
    EXPECT_TRUE(catcher.has_message_containing("Can't print all resources to file: "));
    os.print_all_resources(S(dir / "again.txt")); // the failed open left nothing behind
    EXPECT_NE(read_file(dir / "again.txt").find(" - hero - \n"), std::string::npos);
}

namespace {

struct TwoInputMidi : MIDIDriver {
    int opened = 0, closed = 0;
    Error open() override {
        opened++;
        return OK;
    }
    void close() override { closed++; }
    PoolStringArray get_connected_inputs() override {
        PoolStringArray names;
        names.push_back("keys");
        names.push_back("pads");
        return names;
    }
};

} // namespace

TEST(OS, MidiGoesToTheDriverOrIsReportedAndResourceDumpsOnlyWarn) {
    orvik::test::ensure_variant_setup();
    OS& os = orvik::test::test_os();
    const std::string unsupported = "MIDI input isn't supported on " + std::string(os.get_name().utf8().get_data()) + ".";
    {
        orvik::test::ReportCatcher catcher;
        EXPECT_EQ(os.get_connected_midi_inputs().size(), 0);
        os.open_midi_inputs();
        os.close_midi_inputs();
        ASSERT_EQ(catcher.count(), 3u);
        EXPECT_EQ(catcher.reports()[0].error, "Method failed. Returning: list");
        EXPECT_EQ(catcher.reports()[0].message, unsupported);
        EXPECT_EQ(catcher.reports()[1].error, unsupported);
        EXPECT_EQ(catcher.reports()[2].error, unsupported);
    }
    {
        TwoInputMidi midi;
        MIDIDriver::set_singleton(&midi);
        EXPECT_EQ(os.get_connected_midi_inputs().size(), 2);
        os.open_midi_inputs();
        os.close_midi_inputs();
        EXPECT_EQ(midi.opened, 1);
        EXPECT_EQ(midi.closed, 1);
    }
    EXPECT_EQ(MIDIDriver::get_singleton(), nullptr); // a driver that goes leaves no dangling singleton
    {
        orvik::test::ReportCatcher catcher;
        os.dump_resources_to_file("/nonexistent/never-written");
        os.print_resources_in_use(true);
        ASSERT_EQ(catcher.count(), 2u);
        EXPECT_EQ(catcher.last().error, "ResourceCache::dump only with in debug builds.");
        EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
    }
}
