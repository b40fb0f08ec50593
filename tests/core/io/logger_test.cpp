#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/io/logger.h"
#include "core/print_string.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;
namespace fs = std::filesystem;

namespace {

using orvik::test::S;

struct TextLogger : Logger {
    std::string normal;
    std::string errors;
    void logv(const char* p_format, va_list p_list, bool p_err) override {
        char buf[1024];
        vsnprintf(buf, sizeof(buf), p_format, p_list);
        (p_err ? errors : normal) += buf;
    }
};

std::set<std::string> names_in(const fs::path& p_dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(p_dir)) names.insert(e.path().filename().string());
    return names;
}

} // namespace

TEST(Logger, ErrorReportForms) {
    TextLogger l;
    l.log_error("func", "core/x.cpp", 12, "Condition \"a\" is true.", "", Logger::ERR_WARNING);
    EXPECT_EQ(l.errors,
              "WARNING: Condition \"a\" is true.\n   at: func (core/x.cpp:12) - Condition \"a\" is true.\n");
    l.errors.clear();
    l.log_error("f", "g.cpp", 1, "code", "the reason", Logger::ERR_SHADER);
    EXPECT_EQ(l.errors, "SHADER ERROR: the reason\n   at: f (g.cpp:1) - code\n");

    ReportCatcher catcher;
    l.errors.clear();
    l.log_error("f", "g.cpp", 1, "code", "odd", Logger::ErrorType(7));
    EXPECT_TRUE(catcher.has_message_containing("Unknown error type") ||
                catcher.has_error("Unknown error type"));
    EXPECT_EQ(l.errors.rfind("ERROR: odd\n", 0), 0u);
}

TEST(Logger, PrintSwitchesGateEveryLogger) {
    TextLogger* a = memnew(TextLogger);
    TextLogger* b = memnew(TextLogger);
    Vector<Logger*> list;
    list.push_back(a);
    CompositeLogger composite(list);
    composite.add_logger(b);
    composite.logf("n%d\n", 1);
    composite.logf_error("e%d\n", 2);
    EXPECT_EQ(a->normal, "n1\n");
    EXPECT_EQ(b->errors, "e2\n");

    _print_error_enabled = false;
    composite.log_error("f", "g", 1, "c", "r");
    composite.logf_error("hidden\n");
    _print_error_enabled = true;
    _print_line_enabled = false;
    composite.logf("hidden\n");
    _print_line_enabled = true;
    EXPECT_EQ(a->normal + a->errors + b->normal + b->errors, "n1\ne2\nn1\ne2\n");
}

TEST(RotatedFileLogger, KeepsOnlyItsOwnNewestBackups) {
    TempDir dir;
    test_os();
    fs::path logs = dir / "logs";
    dir.write("logs/orvik.log", "previous run\n");
    // Three older backups of the exact form rotation makes, and user files
    // that merely share the prefix and extension.
    for (const char* stamp : {"2020-01-01T00.00.00", "2021-01-01T00.00.00", "2022-01-01T00.00.00"}) {
        dir.write(std::string("logs/orvik") + stamp + ".log", "old");
    }
    dir.write("logs/orvik_old.log", "user file");
    dir.write("logs/orvik-notes.log", "user file");
    dir.write("logs/orvik2020-01-01T00.00.00.log.bak", "user file");
    fs::create_directories(logs / "orvik1999-01-01T00.00.00.log");

    {
        RotatedFileLogger logger(S(logs / "orvik.log"), 3);
        logger.logf("%s", std::string(511, 'a').c_str());
        logger.logf("%s\n", std::string(700, 'b').c_str());
    }

    std::set<std::string> names = names_in(logs);
    EXPECT_TRUE(names.count("orvik_old.log"));
    EXPECT_TRUE(names.count("orvik-notes.log"));
    EXPECT_TRUE(names.count("orvik2020-01-01T00.00.00.log.bak"));
    EXPECT_TRUE(names.count("orvik1999-01-01T00.00.00.log")) << "directories are never backups";
    EXPECT_FALSE(names.count("orvik2020-01-01T00.00.00.log"));
    EXPECT_FALSE(names.count("orvik2021-01-01T00.00.00.log"));
    EXPECT_TRUE(names.count("orvik2022-01-01T00.00.00.log"));
    int backups = 0;
    for (const std::string& n : names) {
        if (n.size() == std::string("orvik2022-01-01T00.00.00.log").size() && n.rfind("orvik2", 0) == 0 &&
            n.substr(n.size() - 4) == ".log")
            backups++;
    }
    EXPECT_EQ(backups, 2) << "the maximum of 3 files keeps 2 backups beside the log";
    EXPECT_EQ(read_file(logs / "orvik.log"), std::string(511, 'a') + std::string(700, 'b') + "\n");
}

TEST(RotatedFileLogger, OneFileOrFewerMakesNoBackups) {
    for (int max_files : {1, 0, -3}) {
        TempDir dir;
        test_os();
        dir.write("app.log", "old");
        dir.write("app2020-01-01T00.00.00.log", "kept");
        { RotatedFileLogger logger(S(dir / "app.log"), max_files); }
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"app.log", "app2020-01-01T00.00.00.log"}));
        EXPECT_EQ(read_file(dir / "app.log"), "");
    }
}

TEST(RotatedFileLogger, BackupNamesWithoutExtension) {
    TempDir dir;
    test_os();
    RotatedFileLogger logger(S(dir / "nested/run"), 2);
    EXPECT_TRUE(fs::exists(dir / "nested/run")) << "the missing directory is made";
    EXPECT_TRUE(logger.is_backup_name("run2024-03-05T14.07.09"));
    EXPECT_FALSE(logger.is_backup_name("run"));
    EXPECT_FALSE(logger.is_backup_name("runaway"));
    EXPECT_FALSE(logger.is_backup_name("run2024-03-05T14.07.09.txt"));
    EXPECT_FALSE(logger.is_backup_name("run2024-03-05T14:07:09"));
}
