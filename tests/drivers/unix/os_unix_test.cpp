#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/os/thread.h"
#include "drivers/unix/os_unix.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

using orvik::test::U;

List<String> args(std::initializer_list<const char*> p_list) {
    List<String> l;
    for (const char* a : p_list) l.push_back(String::utf8(a));
    return l;
}

} // namespace

TEST(OS_Unix, CapturedOutputPassesArgumentsUnexpanded) {
    TestOS& os = test_os();
    String out;
    int code = -1;
    // Shell metacharacters in an argument are text, never commands.
    ASSERT_EQ(os.execute("echo", args({"a b", "$HOME", "it's", "`id`;x"}), true, nullptr, &out, &code), OK);
    EXPECT_EQ(U(out), "a b $HOME it's `id`;x\n");
    EXPECT_EQ(code, 0);

    String err_out;
    EXPECT_EQ(os.execute("no-such-program-xyz", List<String>(), true, nullptr, &err_out, &code, true), OK);
    EXPECT_EQ(code, 127);
    EXPECT_NE(U(err_out).find("not found"), std::string::npos);

    err_out = String();
    os.execute("no-such-program-xyz", List<String>(), true, nullptr, &err_out, &code, false);
    EXPECT_EQ(U(err_out), "");
}

TEST(OS_Unix, ChildProcesses) {
    TestOS& os = test_os();
    int code = -1;
    EXPECT_EQ(os.execute("sh", args({"-c", "exit 3"}), true, nullptr, nullptr, &code), OK);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(os.execute("no-such-program-xyz", List<String>(), true, nullptr, nullptr, &code), OK);
    EXPECT_EQ(code, 9) << "the child that cannot exec ends itself with SIGKILL";

    int64_t pid = 0;
    ASSERT_EQ(os.execute("sleep", args({"5"}), false, &pid), OK);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(os.is_process_running(pid));
    EXPECT_EQ(os.kill(pid), OK);
    EXPECT_FALSE(os.is_process_running(pid));
    EXPECT_EQ(os.kill(pid), ERR_INVALID_PARAMETER);
}

TEST(OS_Unix, ZoneBiasFromOffsets) {
    struct Case {
        const char* offset;
        int bias;
    } cases[] = {{"+0100", 60}, {"-0530", -330}, {"+0545", 345}, {"-0330", -210}, {"+0000", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(OS_Unix::zone_bias_from_offset(c.offset), c.bias) << c.offset;
}

TEST(OS_Unix, ClockEnvironmentAndPaths) {
    TestOS& os = test_os();
    uint64_t a = os.get_ticks_usec();
    os.delay_usec(2000);
    EXPECT_GE(os.get_ticks_usec() - a, 2000u);

    EXPECT_TRUE(os.set_environment("ORVIK_TEST_VAR", "v\xc3\xa9"));
    EXPECT_TRUE(os.has_environment("ORVIK_TEST_VAR"));
    EXPECT_FALSE(os.has_environment("ORVIK_TEST_UNSET_VAR"));
    EXPECT_EQ(U(os.get_environment("ORVIK_TEST_UNSET_VAR")), "");

    EXPECT_EQ(U(os.get_name()), "Unix");
    EXPECT_EQ(os.get_processor_count(), int(sysconf(_SC_NPROCESSORS_CONF)));
    EXPECT_EQ(os.get_process_id(), getpid());
    EXPECT_NE(U(os.get_executable_path()).find("test_drivers"), std::string::npos);

    EXPECT_EQ(U(os.user_data_dir_for("", false, "")), "./orvik/app_userdata/[unnamed project]");
    EXPECT_EQ(U(os.user_data_dir_for("Demo Game", false, "")), "./orvik/app_userdata/Demo Game");
    EXPECT_EQ(U(os.user_data_dir_for("Demo:Game", true, "")), "./Demo-Game");
    EXPECT_EQ(U(os.user_data_dir_for("Demo", true, "studio/demo")), "./studio/demo");

    OS::DateRecord d = os.get_date(true);
    EXPECT_GE(d.year, 2024);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
}

TEST(OS_Unix, EnvironmentValuesAreReadAsUtf8AndPerByteOnlyWhenInvalid) {
    TestOS& os = test_os();
    struct Case {
        const char* bytes;
        std::vector<uint32_t> chars;
    };
    const Case cases[] = {
        {"/home/\xc3\xa5se", {'/', 'h', 'o', 'm', 'e', '/', 0xE5, 's', 'e'}},
        {"\xe2\x82\xac", {0x20AC}},
        // Not UTF-8: one character per byte, as the system's own byte strings.
        {"a\xe5", {'a', uint32_t(int32_t(int8_t(0xE5)))}},
        {"\xc0\xaf", {uint32_t(int32_t(int8_t(0xC0))), uint32_t(int32_t(int8_t(0xAF)))}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("ORVIK_TEST_UTF8_VAR", c.bytes, 1), 0);
        String value = os.get_environment("ORVIK_TEST_UTF8_VAR");
        ASSERT_EQ(size_t(value.length()), c.chars.size()) << c.bytes;
        for (size_t i = 0; i < c.chars.size(); ++i) EXPECT_EQ(uint32_t(value[int(i)]), c.chars[i]) << c.bytes;
    }
    unsetenv("ORVIK_TEST_UTF8_VAR");
}

TEST(OS_Unix, ThreadNamesAndDynamicLibraries) {
    test_os();
    EXPECT_EQ(Thread::set_name("short"), OK);
    EXPECT_EQ(Thread::set_name("sixteen-bytes-xx"), ERR_INVALID_PARAMETER);

    TestOS& os = test_os();
    void* lib = nullptr;
    ASSERT_EQ(os.open_dynamic_library("/lib/x86_64-linux-gnu/libm.so.6", lib), OK);
    void* sym = nullptr;
    EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "cos", sym), OK);
    EXPECT_NE(sym, nullptr);
    ReportCatcher catcher;
    EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "no_such_symbol", sym, true), ERR_CANT_RESOLVE);
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(os.get_dynamic_library_symbol_handle(lib, "no_such_symbol", sym, false), ERR_CANT_RESOLVE);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(os.close_dynamic_library(lib), OK);
    EXPECT_EQ(os.open_dynamic_library("libnothing-here.so", lib), ERR_CANT_OPEN);
}

TEST(UnixTerminalLogger, PlainTextWhenNotATerminal) {
    TempDir dir;
    // The report goes to standard error; with standard output redirected to
    // a file there are no escape codes.
    fflush(stdout);
    int saved_out = dup(1);
    int saved_err = dup(2);
    FILE* out = fopen((dir / "out").c_str(), "w");
    FILE* err = fopen((dir / "err").c_str(), "w");
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    UnixTerminalLogger logger;
    logger.log_error("fn", "file.cpp", 7, "cond", "", Logger::ERR_SCRIPT);
    fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    fclose(out);
    fclose(err);
    EXPECT_EQ(read_file(dir / "err"), "SCRIPT ERROR: cond\n          at: fn (file.cpp:7)\n");
}
