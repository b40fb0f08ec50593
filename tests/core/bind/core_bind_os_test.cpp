// The script OS singleton called by name: exit-code warnings, the date
// dictionaries and both Unix-time conversions against Python's datetime
// (huge times included), real programs through execute, delays, and what
// the class database reports of its interface.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "core/print_string.h"
#include "core/resource.h"
#include "tests/core/bind/bind_test_support.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

class BindOSTest : public BindTestBase {
protected:
    static void SetUpTestSuite() {
        BindTestBase::SetUpTestSuite();
        ClassDB::register_class<_OS>();
    }

    _OS* os = memnew(_OS);
    ~BindOSTest() override { memdelete(os); }

    std::string dict_text(const Dictionary& p_dict) {
        std::string out;
        const Array keys = p_dict.keys();
        for (int i = 0; i < keys.size(); i++) {
            out += U(keys[i]) + "=" + U(String(p_dict[keys[i]])) + (i + 1 < keys.size() ? " " : "");
        }
        return out;
    }
};

} // namespace

TEST_F(BindOSTest, ExitCodesOutsidePortableRangeWarnButAreKept) {
    const int old = test_os().get_exit_code();
    for (int code : {0, 125, 126, -1}) {
        ReportCatcher catcher;
        bcall(os, "set_exit_code", code);
        EXPECT_EQ(int(bcall(os, "get_exit_code")), code);
        const bool warned = code < 0 || code > 125;
        ASSERT_EQ(catcher.count(), warned ? 1u : 0u) << code;
        if (warned) {
            EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
            EXPECT_EQ(catcher.last().error,
                      "For portability reasons, the exit code should be set between 0 and 125 (inclusive).");
        }
    }
    test_os().set_exit_code(old);
}

TEST_F(BindOSTest, UnixTimeToDateMatchesTheCalendar) {
    struct Case {
        int64_t t;
        const char* expect;
    };
    const Case cases[] = {
        {0, "hour=0 minute=0 second=0 year=1970 month=1 day=1 weekday=4"},
        {-1, "hour=23 minute=59 second=59 year=1969 month=12 day=31 weekday=3"},
        {-86400, "hour=0 minute=0 second=0 year=1969 month=12 day=31 weekday=3"},
        {-86401, "hour=23 minute=59 second=59 year=1969 month=12 day=30 weekday=2"},
        {951782400, "hour=0 minute=0 second=0 year=2000 month=2 day=29 weekday=2"},
        {951868800, "hour=0 minute=0 second=0 year=2000 month=3 day=1 weekday=3"},
        {4107542400, "hour=0 minute=0 second=0 year=2100 month=3 day=1 weekday=1"},
        {2147483647, "hour=3 minute=14 second=7 year=2038 month=1 day=19 weekday=2"},
        {-62135596800, "hour=0 minute=0 second=0 year=1 month=1 day=1 weekday=1"},
        // The extremes finish at once and stay in range.
        {INT64_MAX, "hour=15 minute=30 second=7 year=292277026596 month=12 day=4 weekday=0"},
        {INT64_MIN, "hour=8 minute=29 second=52 year=-292277022657 month=1 day=27 weekday=0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dict_text(bcall(os, "get_datetime_from_unix_time", c.t)), c.expect) << c.t;
    }
}

TEST_F(BindOSTest, ConversionsAgreeWithPythonAndInvertEachOther) {
    TempDir dir;
    std::vector<int64_t> times = {0, 1, -1, 253402300799, -62135596800, 1700000000, 86399, -86399};
    for (int64_t i = 0; i < 40; i++) times.push_back(-62135596800 + i * 7919980000 + i * i * 1234567);
    std::ostringstream code;
    code << "import datetime\nfor t in [";
    for (int64_t t : times) code << t << ",";
    code << "]:\n    d = datetime.datetime(1970,1,1) + datetime.timedelta(seconds=t)\n"
         << "    print(d.hour, d.minute, d.second, d.year, d.month, d.day, (d.isoweekday() % 7))\n";
    dir.write("dt.py", code.str());
    ASSERT_EQ(run_command("python3 " + (dir / "dt.py").string() + " > " + (dir / "dt.out").string()), 0);
    std::istringstream oracle(read_file(dir / "dt.out"));
    for (int64_t t : times) {
        std::vector<int64_t> want(7);
        for (int64_t& w : want) oracle >> w;
        const Dictionary d = bcall(os, "get_datetime_from_unix_time", t);
        const char* keys[] = {"hour", "minute", "second", "year", "month", "day", "weekday"};
        for (int k = 0; k < 7; k++) EXPECT_EQ(int64_t(d[keys[k]]), want[k]) << t << " " << keys[k];
        EXPECT_EQ(int64_t(bcall(os, "get_unix_time_from_datetime", d)), t);
    }
}

TEST_F(BindOSTest, DateDictionariesAreCheckedFieldByField) {
    struct Case {
        std::vector<std::pair<const char*, Variant>> fields;
        int64_t result;
        const char* message;
    };
    const Case cases[] = {
        {{}, 0, "Invalid datetime Dictionary: Dictionary is empty"},
        {{{"weekday", 3}}, 0, nullptr},
        {{{"year", 2000}, {"month", 2}, {"day", 30}},
         0,
         "Invalid day value of: 30. It should be comprised between 1 and 29 for month 2."},
        {{{"year", 1900}, {"month", 2}, {"day", 29}},
         0,
         "Invalid day value of: 29. It should be comprised between 1 and 28 for month 2."},
        {{{"second", -1}}, 0, "Invalid second value of: 4294967295."},
        {{{"minute", 60}}, 0, "Invalid minute value of: 60."},
        {{{"hour", 24}}, 0, "Invalid hour value of: 24."},
        {{{"month", 13}}, 0, "Invalid month value of: 13."},
        {{{"year", 0}}, 0, "Years before 1 AD are not supported. Value passed: 0."},
        {{{"year", 1969}, {"month", 12}, {"day", 31}, {"hour", 23}, {"minute", 59}, {"second", 59}},
         -1,
         nullptr},
        {{{"year", 1}, {"month", 1}, {"day", 1}}, -62135596800, nullptr},
        {{{"second", 59.9}, {"hour", "12"}}, 12 * 3600 + 59, nullptr},
        {{{"year", 4294967295u}, {"month", 12}, {"day", 31}}, 135536014634198400, nullptr},
    };
    for (const Case& c : cases) {
        Dictionary d;
        for (const auto& f : c.fields) d[f.first] = f.second;
        ReportCatcher catcher;
        EXPECT_EQ(int64_t(bcall(os, "get_unix_time_from_datetime", d)), c.result) << dict_text(d);
        if (c.message) {
            ASSERT_EQ(catcher.count(), 1u) << dict_text(d);
            EXPECT_EQ(catcher.last().message, c.message);
        } else {
            EXPECT_EQ(catcher.count(), 0u) << dict_text(d);
        }
    }
}

TEST_F(BindOSTest, ClockDictionariesKeepTheirKeyOrder) {
    TestOS& t = test_os();
    t.fake_calendar = true;
    t.fake_date = {2024, 2, 29, 4, true};
    t.fake_time = {23, 5, 7};
    t.fake_zone = {-210, "NST"};
    EXPECT_EQ(dict_text(bcall(os, "get_datetime")),
              "year=2024 month=2 day=29 weekday=4 dst=True hour=23 minute=5 second=7");
    EXPECT_EQ(dict_text(bcall(os, "get_time_zone_info")), "bias=-210 name=NST");
    t.fake_calendar = false;

    // The real zone database: -03:30 and +05:45 in December.
    const char* old_tz = getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    for (const auto& [zone, bias] : {std::pair{"America/St_Johns", -210}, std::pair{"Asia/Kathmandu", 345}}) {
        setenv("TZ", zone, 1);
        tzset();
        const Dictionary info = bcall(os, "get_time_zone_info");
        const int64_t want = bias + (Dictionary(bcall(os, "get_date"))["dst"] ? 60 : 0);
        EXPECT_EQ(int64_t(info["bias"]), want) << zone;
    }
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_FALSE(bool(Dictionary(bcall(os, "get_date", true))["dst"]));
}

TEST_F(BindOSTest, ExecuteRunsRealProgramsWithArgumentsIntact) {
    Array out;
    out.push_back(1);
    out.push_back(2);
    out.push_back(3);
    PoolStringArray args;
    args.push_back("-c");
    args.push_back("echo word; echo err >&2; exit 3");
    EXPECT_EQ(int(bcall(os, "execute", "sh", args, true, out)), 3);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(U(out[0]), "word\n");
    EXPECT_EQ(int(bcall(os, "execute", "sh", args, true, out, true)), 3);
    EXPECT_EQ(U(out[0]), "word\nerr\n");

    PoolStringArray tricky;
    tricky.push_back("two words");
    tricky.push_back("it's \"quoted\"");
    tricky.push_back("$HOME;`id`");
    EXPECT_EQ(int(bcall(
                  os, "execute", "/usr/bin/printf",
                  [] {
                      PoolStringArray a;
                      a.push_back("[%s]");
                      return a;
                  }(),
                  true, out)),
              0);
    EXPECT_EQ(U(out[0]), "[]");
    PoolStringArray with_format = tricky;
    with_format.insert(0, "[%s]");
    EXPECT_EQ(int(bcall(os, "execute", "/usr/bin/printf", with_format, true, out)), 0);
    EXPECT_EQ(U(out[0]), "[two words][it's \"quoted\"][$HOME;`id`]");

    const int pid = bcall(
        os, "execute", "sleep",
        [] {
            PoolStringArray a;
            a.push_back("5");
            return a;
        }(),
        false, out);
    EXPECT_GT(pid, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(U(out[0]), "");
    EXPECT_TRUE(bool(bcall(os, "is_process_running", pid)));
    EXPECT_EQ(int(bcall(os, "kill", pid)), OK);
}

TEST_F(BindOSTest, NegativeDelaysAreRefusedAndSmallOnesPassThrough) {
    TestOS& t = test_os();
    t.fake_clock = true;
    t.slept_usec = 0;
    ReportCatcher catcher;
    bcall(os, "delay_usec", -1);
    EXPECT_EQ(catcher.last().message, "Can't sleep for -1 microseconds. The delay provided must be greater "
                                      "than or equal to 0 microseconds.");
    bcall(os, "delay_msec", -5);
    EXPECT_EQ(catcher.last().message, "Can't sleep for -5 milliseconds. The delay provided must be greater "
                                      "than or equal to 0 milliseconds.");
    EXPECT_EQ(t.slept_usec, 0u);
    bcall(os, "delay_msec", 3);
    bcall(os, "delay_usec", 7);
    EXPECT_EQ(t.slept_usec, 3007u);
    t.fake_clock = false;
}

TEST_F(BindOSTest, ShellOpenWarnsAboutEnginePathsAndGoesOn) {
    struct Case {
        const char* uri;
        const char* prefix;
    };
    const Case cases[] = {{"res://x.png", "res://"}, {"user://save", "user://"}, {"/tmp/res://x", nullptr}};
    for (const Case& c : cases) {
        ReportCatcher catcher;
        EXPECT_EQ(int(bcall(os, "shell_open", c.uri)), int(test_os().OS::shell_open(c.uri))) << c.uri;
        if (!c.prefix) {
            EXPECT_EQ(catcher.count(), 0u) << c.uri;
            continue;
        }
        ASSERT_EQ(catcher.count(), 1u) << c.uri;
        EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
        EXPECT_EQ(catcher.last().error,
                  "Attempting to open an URL with the \"" + std::string(c.prefix) +
                      "\" protocol. Use `ProjectSettings.globalize_path()` to convert a "
                      "Orvik-specific path to a system path before opening it with "
                      "`OS.shell_open()`.");
    }
}

TEST_F(BindOSTest, InterfaceAsTheClassDatabaseReportsIt) {
    List<String> constants;
    ClassDB::get_integer_constant_list("_OS", &constants, true);
    EXPECT_EQ(constants.size(), 46);
    for (const List<String>::Element* E = constants.front(); E; E = E->next()) {
        EXPECT_EQ(U(ClassDB::get_integer_constant_enum("_OS", E->get(), true)), "") << U(E->get());
    }
    EXPECT_EQ(ClassDB::get_integer_constant("_OS", "VIDEO_DRIVER_GLES2"), 1);
    EXPECT_EQ(ClassDB::get_integer_constant("_OS", "MONTH_DECEMBER"), 12);

    MethodBind* name = ClassDB::get_method("_OS", "get_video_driver_name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(U(name->get_argument_info(0).class_name), "_OS.VideoDriver");
    EXPECT_EQ(name->get_argument_info(0).usage, 262151u);
    EXPECT_EQ(U(name->get_argument_info(0).name), "");
    EXPECT_EQ(U(ClassDB::get_method("_OS", "get_system_dir")->get_argument_info(0).class_name),
              "_OS.SystemDir");

    bool valid = false;
    EXPECT_EQ(
        int(ClassDB::class_get_default_property_value("_OS", "low_processor_usage_mode_sleep_usec", &valid)),
        6900);
    EXPECT_TRUE(valid);

    List<PropertyInfo> props;
    os->get_property_list(&props);
    std::vector<std::string> names;
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next())
        names.push_back(U(E->get().name));
    ASSERT_GE(names.size(), 23u);
    EXPECT_EQ(names[0], "_OS");
    EXPECT_EQ(names[1], "tablet_driver");
    EXPECT_EQ(names[13], "screen_orientation");
    EXPECT_EQ(names[14], "Window");
    EXPECT_EQ(names[22], "window_size");

    EXPECT_FALSE(bool(bcall(os, "is_debug_build")));
    os->set("clipboard", "copied");
    EXPECT_EQ(U(test_os().get_clipboard()), "copied");
    EXPECT_EQ(Vector2(os->get("window_size")), Vector2(640, 480));
}

TEST_F(BindOSTest, ResourceReportsListByTypeAndTexturesBySize) {
    struct Lines {
        std::vector<std::string> list;
    } seen;
    PrintHandlerList handler;
    handler.callback = [](void* p_user, const String& p_text, bool) {
        static_cast<Lines*>(p_user)->list.push_back(p_text.utf8().get_data());
    };
    handler.user_data = &seen;
    add_print_handler(&handler);

    ReportCatcher catcher;
    bcall(os, "print_resources_by_type", PoolStringArray());
    EXPECT_EQ(catcher.last().message, "At least one type should be provided to print resources by type.");
    EXPECT_TRUE(seen.list.empty());

    ClassDB::register_class<Resource>();
    Ref<Resource> first(memnew(Resource));
    first->set_path("res://one.tres");
    first->set_meta("tag", 5);
    first->set_meta("note", "hi");
    Ref<Resource> second(memnew(Resource));
    second->set_path("res://two.tres");
    PoolStringArray types;
    types.push_back("Resource");
    types.push_back("Nothing");
    bcall(os, "print_resources_by_type", types);
    ASSERT_GE(seen.list.size(), 6u);
    EXPECT_EQ(seen.list[0], "Resources currently in use for the following types: [Resource, Nothing]");
    const auto at = [&](const std::string& p_line) {
        return std::find(seen.list.begin(), seen.list.end(), p_line) - seen.list.begin();
    };
    const auto one = at("Resource: res://one.tres");
    ASSERT_LT(size_t(one), seen.list.size());
    EXPECT_EQ(seen.list[one + 1], "  tag: 5");
    EXPECT_EQ(seen.list[one + 2], "  note: hi");
    EXPECT_LT(size_t(at("Resource: res://two.tres")), seen.list.size());
    EXPECT_EQ(seen.list.back(), "Resource count: 2");

    seen.list.clear();
    bcall(os, "print_all_textures_by_size");
    EXPECT_EQ(seen.list,
              (std::vector<std::string>{"No textures seem used in this project.", "Total VRAM usage: 0 B."}));
    remove_print_handler(&handler);
}
