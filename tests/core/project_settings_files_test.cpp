// The settings files: reading the text and binary forms (damaged ones
// included), the writers' exact output, round trips, and saves that fail
// without losing the old file.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::read_file;
using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;
using orvik::test::U;

const char* const SETTINGS_FILE_HEADER = "; Engine configuration file.\n"
                                         "; It's best edited using the editor UI and not directly,\n"
                                         "; since the parameters that go here are not all obvious.\n"
                                         ";\n"
                                         "; Format:\n"
                                         ";   [section] ; section goes between []\n"
                                         ";   param=value ; assign values to parameters\n"
                                         "\n"
                                         "config_version=4\n";

class ProjectSettingsFilesTest : public orvik::test::ProjectSettingsTestBase {
protected:
    orvik::test::TempDir dir;

    String path(const char* p_name) { return s8((dir / p_name).string()); }
    Error load_text(const char* p_name, const std::string& p_text) {
        dir.write(p_name, p_text);
        return ps->_load_settings_text(path(p_name));
    }
    // Saves the current settings to a file of that name and gives its bytes.
    std::string saved(const char* p_name) {
        EXPECT_EQ(ps->save_custom(path(p_name)), OK);
        return read_file(dir / p_name);
    }
    // Makes a new store that reads the file; the old one is gone.
    void reload(Error (ProjectSettings::*p_loader)(const String&), const char* p_name) {
        memdelete(ps);
        ps = memnew(ProjectSettings);
        EXPECT_EQ((ps->*p_loader)(path(p_name)), OK);
    }
};

// Runs p_save in a child whose files may not grow past a few bytes; gives its result.
template <class F> int save_with_tiny_file_limit(F p_save) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(int(p_save()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// --- Reading the binary form --------------------------------------------------------

TEST_F(ProjectSettingsFilesTest, BinaryFilesAreReadAndDamageStopsSafely) {
    std::string script = orvik::test::source_dir() + "/tests/core/project_settings_fixtures.py";
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + script + " " + dir.path().string()), 0);

    struct Case {
        const char* file;
        Error result;
        bool has_name; // the first good entry was stored
        bool has_count;
        const char* report; // part of the report, or empty for none
    };
    const Case cases[] = {
        {"valid.binary", OK, true, true, ""},
        {"empty.binary", OK, false, false, ""},
        {"wrong_magic.binary", ERR_FILE_CORRUPT, false, false, "Corrupted header in binary project.binary (not ECFG)."},
        {"short_magic.binary", ERR_FILE_CORRUPT, false, false, "(not ECFG)"},
        {"no_count.binary", ERR_FILE_CORRUPT, false, false, "the entry count is missing"},
        {"count_beyond.binary", ERR_FILE_CORRUPT, true, false, "it ends before entry 1 of 5"},
        {"huge_count.binary", ERR_FILE_CORRUPT, true, false, "it ends before entry 1 of 4294967295"},
        {"huge_key.binary", ERR_FILE_CORRUPT, true, false, "the key of entry 1 runs past the end"},
        {"key_past_end.binary", ERR_FILE_CORRUPT, false, false, "the key of entry 0 runs past the end"},
        {"huge_value.binary", ERR_FILE_CORRUPT, true, true, "the value of 'a/b' runs past the end"},
        {"bad_value.binary", OK, true, true, "Error decoding property: game/bad."},
        {"short_value.binary", OK, false, true, "Error decoding property: game/cut."},
        {"missing.binary", ERR_FILE_NOT_FOUND, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        memdelete(ps);
        ps = memnew(ProjectSettings);
        write("application/config/name", Variant());
        ReportCatcher reports;
        EXPECT_EQ(ps->_load_settings_binary(path(c.file)), c.result);
        EXPECT_EQ(ps->has_setting("application/config/name"), c.has_name);
        EXPECT_EQ(ps->has_setting("game/count"), c.has_count);
        EXPECT_FALSE(ps->has_setting("game/bad") || ps->has_setting("game/cut"));
        if (c.report[0]) {
            EXPECT_TRUE(reports.mentions(c.report));
        } else {
            EXPECT_EQ(reports.count(), 0u);
        }
    }

    reload(&ProjectSettings::_load_settings_binary, "valid.binary");
    EXPECT_EQ(u8(read("application/config/name")), "Démo");
    EXPECT_EQ(int(read("game/count")), 7);
    EXPECT_TRUE(ps->has_custom_feature("x") && ps->has_custom_feature("y"));

    ReportCatcher reports;
    ps->_load_settings_binary(path("bad_value.binary"));
    ASSERT_EQ(reports.count(), 2u); // the decoder's own report, then the entry's
    EXPECT_EQ(reports.last().error, "Condition \"err != OK\" is true. Continuing.");
}

TEST_F(ProjectSettingsFilesTest, TheBinaryFileIsTriedBeforeTheText) {
    std::string script = orvik::test::source_dir() + "/tests/core/project_settings_fixtures.py";
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + script + " " + dir.path().string()), 0);
    dir.write("p.orvik", "[game]\ncount=1\nfrom_text=true\n");

    ReportCatcher reports;
    // The private loader is reached the way start-up reaches it: through the search.
    std::filesystem::copy_file(dir / "valid.binary", dir / "project.binary");
    std::filesystem::copy_file(dir / "p.orvik", dir / "project.orvik");
    EXPECT_EQ(ps->setup(path(""), "", false), OK);
    EXPECT_EQ(int(read("game/count")), 7);
    EXPECT_FALSE(ps->has_setting("game/from_text"));
    EXPECT_EQ(reports.count(), 0u);

    // A damaged binary file is reported and the text file read instead.
    std::filesystem::copy_file(dir / "wrong_magic.binary", dir / "project.binary",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(ps->setup(path(""), "", false), OK);
    EXPECT_EQ(int(read("game/count")), 1);
    EXPECT_TRUE(ps->has_setting("game/from_text"));
    EXPECT_TRUE(reports.mentions("Couldn't load file '" + u8(path("project.binary")) + "', error code 16."));
}

// --- Reading the text form ------------------------------------------------------------

TEST_F(ProjectSettingsFilesTest, TextFilesReadSectionsKeysAndValues) {
    const std::string text = "\xEF\xBB\xBF; a comment\r\n"
                             "top=1\r\n"
                             "[game]\r\n"
                             "\r\n"
                             "speed=2.5 ; trailing comment\r\n"
                             "\"odd=key;with[marks\"=\"yes\"\r\n"
                             "config_version=9\r\n"
                             "[other/deep]\n"
                             "list=[1, \"two\"]\n"
                             "[ spaced ]\n"
                             "v=Vector2(1, 2)\n";
    EXPECT_EQ(load_text("a.cfg", text), OK);
    EXPECT_EQ(int(read("top")), 1);
    EXPECT_EQ(double(read("game/speed")), 2.5);
    EXPECT_EQ(U(read("game/odd=key;with[marks")), "yes");
    EXPECT_EQ(int(read("game/config_version")), 9); // only the top version line is the version
    EXPECT_EQ(Array(read("other/deep/list")).size(), 2);
    EXPECT_EQ(Vector2(read("spaced/v")), Vector2(1, 2));
    EXPECT_FALSE(ps->has_setting("\xEF\xBB\xBF; a comment"));

    EXPECT_EQ(ps->_load_settings_text(path("missing.cfg")), ERR_FILE_NOT_FOUND);
}

TEST_F(ProjectSettingsFilesTest, BrokenOrNewerTextFilesAreRefusedKeepingWhatWasRead) {
    ReportCatcher reports;
    EXPECT_NE(load_text("broken.cfg", "[a]\nkept=1\n\nbad=Vector2(1,\n"), OK);
    EXPECT_EQ(int(read("a/kept")), 1);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error.rfind("Error parsing " + u8(path("broken.cfg")) + " at line 4: ", 0), 0u);
    EXPECT_NE(reports.last().error.find(" File might be corrupted."), std::string::npos);

    reports.clear();
    EXPECT_EQ(load_text("newer.cfg", "before=1\nconfig_version=5\nafter=1\n"), ERR_FILE_CANT_OPEN);
    EXPECT_TRUE(ps->has_setting("before"));
    EXPECT_FALSE(ps->has_setting("after"));
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Method failed. Returning: ERR_FILE_CANT_OPEN");
    EXPECT_EQ(reports.last().message, "Can't open project at '" + u8(path("newer.cfg")) +
                                          "', its `config_version` (5) is from a more recent and incompatible "
                                          "version of the engine. Expected config version: 4.");
}

TEST_F(ProjectSettingsFilesTest, OlderFilesTurnInputArraysIntoActions) {
    write("input/stored_before", Array());
    EXPECT_EQ(load_text("old.cfg", "config_version=3\n[input]\nmine=[1, 2]\n"), OK);
    for (const char* key : {"input/mine", "input/stored_before"}) {
        SCOPED_TRACE(key);
        Dictionary action = read(key);
        ASSERT_EQ(action.size(), 2);
        EXPECT_EQ(action.get_key_at_index(0), Variant("deadzone"));
        EXPECT_EQ(double(action["deadzone"]), 0.5);
        EXPECT_EQ(action.get_key_at_index(1), Variant("events"));
    }
    EXPECT_EQ(Array(Dictionary(read("input/mine"))["events"]).size(), 2);

    // A file without a version line counts as the oldest; current files convert nothing.
    write("input/late", Array());
    EXPECT_EQ(load_text("cur.cfg", "config_version=4\n"), OK);
    EXPECT_EQ(read("input/late").get_type(), Variant::ARRAY);
    EXPECT_EQ(load_text("override.cfg", "[x]\ny=1\n"), OK);
    EXPECT_EQ(read("input/late").get_type(), Variant::DICTIONARY);
}

// --- Writing ------------------------------------------------------------------------------

TEST_F(ProjectSettingsFilesTest, TheTextWriterProducesTheExactLayout) {
    EXPECT_EQ(saved("unchanged.orvik"), std::string(SETTINGS_FILE_HEADER) + "\n");

    write("application/config/name", "Demo");
    write("display/window/size/width", 800);
    write("display/window/size/height", 600); // back at its default: not written
    EXPECT_EQ(saved("project.orvik"), std::string(SETTINGS_FILE_HEADER) +
                                          "\n"
                                          "[application]\n"
                                          "\n"
                                          "config/name=\"Demo\"\n"
                                          "\n"
                                          "[display]\n"
                                          "\n"
                                          "window/size/width=800\n");

    write("plain", 1); // a key without a section comes first, before any section line
    write("application/config/name", "");
    write("display/window/size/width", 1024);
    EXPECT_EQ(saved("override.cfg"), std::string(SETTINGS_FILE_HEADER) + "\nplain=1\n");
    reload(&ProjectSettings::_load_settings_text, "override.cfg");
    EXPECT_EQ(int(read("plain")), 1);
}

TEST_F(ProjectSettingsFilesTest, OddKeysAndSectionsReadBackInBothForms) {
    const char* const keys[] = {"a/k=v", "a/k;c", "a/k[0]", "a/k\"q\"", "a/with space", "a/wörd",
                                "a/line\nfeed", "br]ck/x", "new\nline/x", "qu\"ote/x", "ünï/x", " pad /x",
                                "back\\slash/x", "plain/x.pc"};
    auto write_all = [&] {
        for (const char* key : keys) ps->set(StringName(String::utf8(key)), String::utf8(key) + "!");
    };
    write_all();

    for (const char* file : {"odd.orvik", "odd.binary"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ps->save_custom(path(file)), OK);
        reload(std::string(file).ends_with(".binary") ? &ProjectSettings::_load_settings_binary
                                                      : &ProjectSettings::_load_settings_text,
               file);
        for (const char* key : keys) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(ps->has_setting(String::utf8(key)));
            EXPECT_EQ(u8(ps->get(StringName(String::utf8(key)))), std::string(key) + "!");
        }
        write_all(); // for the next form
    }
    // Plain names are written as they are; the others in quotes, one line each.
    std::string text = read_file(dir / "odd.orvik");
    EXPECT_NE(text.find("\n[plain]\n\nx.pc=\"plain/x.pc!\"\n"), std::string::npos);
    EXPECT_NE(text.find("\n[\"br\\u005dck\"]\n"), std::string::npos);
    EXPECT_NE(text.find("\n[\"new\\nline\"]\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"k=v\"="), std::string::npos);
}

TEST_F(ProjectSettingsFilesTest, CustomEntriesAndFeaturesAreWrittenInBothForms) {
    write("game/a", 1);
    write("game/b", 2);
    Map<String, Variant> custom;
    custom["game/a"] = 10;      // replaces the stored value, in its place
    custom["game/zz_new"] = 30; // unknown to the store: after every stored setting
    custom["aaa/first"] = 5;
    Vector<String> features;
    features.push_back(" mobile");
    features.push_back("pc");
    features.push_back("a\"b");

    ASSERT_EQ(ps->save_custom(path("c.orvik"), custom, features), OK);
    EXPECT_EQ(read_file(dir / "c.orvik"), std::string(SETTINGS_FILE_HEADER) +
                                              "custom_features=\"mobile,pc,ab\"\n"
                                              "\n"
                                              "[aaa]\n"
                                              "\n"
                                              "first=5\n"
                                              "\n"
                                              "[game]\n"
                                              "\n"
                                              "a=10\n"
                                              "b=2\n"
                                              "zz_new=30\n");

    ASSERT_EQ(ps->save_custom(path("c.binary"), custom, features, false), OK);
    std::string bytes = read_file(dir / "c.binary");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 4), "ECFG");
    EXPECT_EQ(bytes[4], 4); // the features entry and the three custom ones, nothing stored
    EXPECT_EQ(bytes.substr(8, 20), std::string("\x10\0\0\0_custom_features", 20));
    reload(&ProjectSettings::_load_settings_binary, "c.binary");
    EXPECT_TRUE(ps->has_custom_feature("mobile") && ps->has_custom_feature("ab"));
    EXPECT_EQ(int(read("game/a")), 10);
    EXPECT_FALSE(ps->has_setting("game/b"));
}

TEST_F(ProjectSettingsFilesTest, BadSavePathsAreRefusedWritingNothing) {
    ReportCatcher reports;
    EXPECT_EQ(ps->save_custom(""), ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.last().error, "Condition \"p_path == \"\"\" is true. Returned: ERR_INVALID_PARAMETER");
    EXPECT_EQ(reports.last().message, "Project settings save path cannot be empty.");

    EXPECT_EQ(ps->save_custom(path("settings.json")), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(reports.last().message, "Unknown config file format: " + u8(path("settings.json")) + ".");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));

    EXPECT_EQ(ps->save_custom(path("no/such/dir/project.orvik")), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(reports.last().error, "Condition \"err != OK\" is true. Returned: err");
    EXPECT_EQ(reports.last().message, "Couldn't save project.orvik - " + u8(path("no/such/dir/project.orvik")) + ".");
    EXPECT_EQ(ps->save_custom(path("no/such/dir/project.binary")), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(reports.last().message, "Couldn't save project.binary at " + u8(path("no/such/dir/project.binary")) + ".");

    // save() writes beside the resource path.
    ps->set_resource_path(path(""));
    write("game/x", 1);
    EXPECT_EQ(ps->save(), OK);
    EXPECT_NE(read_file(dir / "project.orvik").find("[game]\n\nx=1\n"), std::string::npos);
}

TEST_F(ProjectSettingsFilesTest, FailedSavesKeepTheOldFile) {
    dir.write("keep.orvik", "old text");
    dir.write("keep.binary", "old bytes");
    write("game/long", "a value much longer than the file limit lets through");

    for (const char* file : {"keep.orvik", "keep.binary"}) {
        SCOPED_TRACE(file);
        String target = path(file);
        EXPECT_EQ(save_with_tiny_file_limit([&] { return ps->save_custom(target); }), int(ERR_FILE_CANT_WRITE));
        EXPECT_EQ(read_file(dir / file), std::string(file).ends_with(".orvik") ? "old text" : "old bytes");
        EXPECT_FALSE(std::filesystem::exists(dir / (std::string(file) + ".tmp")));
    }

    // A value the binary encoding cannot hold writes nothing at all.
    Array deep;
    Array inner = deep;
    for (int i = 0; i < 1100; i++) {
        Array next;
        inner.push_back(next);
        inner = next;
    }
    write("game/deep", deep);
    ReportCatcher reports;
    EXPECT_EQ(ps->save_custom(path("keep.binary")), ERR_INVALID_DATA);
    EXPECT_TRUE(reports.has_message_containing("Error when trying to encode Variant."));
    EXPECT_EQ(read_file(dir / "keep.binary"), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(dir / "keep.binary.tmp"));
}
