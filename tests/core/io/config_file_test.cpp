#include "core/io/config_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/class_db.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;

class ConfigFileTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        orvik::test::test_os();
    }

    orvik::test::TempDir dir;

    String path(const char* p_name) { return s8((dir / p_name).string()); }
    std::string saved(ConfigFile& p_config) {
        EXPECT_EQ(p_config.save(path("saved.cfg")), OK);
        return orvik::test::read_file(dir / "saved.cfg");
    }
    std::vector<std::string> keys(const ConfigFile& p_config, const char* p_section) {
        List<String> list;
        p_config.get_section_keys(p_section, &list);
        std::vector<std::string> out;
        for (const List<String>::Element* e = list.front(); e; e = e->next()) out.push_back(u8(e->get()));
        return out;
    }
};

TEST_F(ConfigFileTest, SavesTheTextLayout) {
    Ref<ConfigFile> cfg;
    cfg.instance();
    EXPECT_EQ(saved(**cfg), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.cfg"));

    cfg->set_value("display", "width", 1024);
    cfg->set_value("audio", "volume", 0.5);
    EXPECT_EQ(saved(**cfg), "[display]\n\nwidth=1024\n\n[audio]\n\nvolume=0.5\n");

    // Keys that need it are quoted and read back whole.
    Ref<ConfigFile> odd;
    odd.instance();
    odd->set_value("s", "a=b", 1);
    odd->set_value("s", "say \"hi\"", "x");
    EXPECT_EQ(saved(**odd), "[s]\n\n\"a=b\"=1\n\"say \\\"hi\\\"\"=\"x\"\n");
    Ref<ConfigFile> back;
    back.instance();
    ASSERT_EQ(back->load(path("saved.cfg")), OK);
    EXPECT_EQ(int(back->get_value("s", "a=b")), 1);
    EXPECT_EQ(u8(String(back->get_value("s", "say \"hi\""))), "x");

    // A section whose last key was erased still saves its header.
    odd->erase_section_key("s", "a=b");
    odd->erase_section_key("s", "say \"hi\"");
    EXPECT_TRUE(odd->has_section("s"));
    EXPECT_EQ(saved(**odd), "[s]\n\n");
}

TEST_F(ConfigFileTest, OrderAndNullFollowTheRules) {
    ReportCatcher reports;
    ConfigFile cfg;
    cfg.set_value("s", "a", 1);
    cfg.set_value("s", "b", 2);
    cfg.set_value("s", "a", 3); // keeps its place
    EXPECT_EQ(keys(cfg, "s"), (std::vector<std::string>{"a", "b"}));
    cfg.set_value("s", "a", Variant());
    cfg.set_value("s", "a", 4); // erased and added again: to the end
    EXPECT_EQ(keys(cfg, "s"), (std::vector<std::string>{"b", "a"}));

    cfg.set_value("gone", "x", Variant()); // nothing to erase, nothing said
    EXPECT_FALSE(cfg.has_section("gone"));
    cfg.set_value("t", "only", 1);
    cfg.set_value("t", "only", Variant());
    EXPECT_FALSE(cfg.has_section("t"));
    EXPECT_EQ(reports.count(), 0u);

    EXPECT_EQ(int(cfg.get_value("s", "missing", 9)), 9);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(cfg.get_value("s", "missing").get_type(), Variant::NIL);
    EXPECT_TRUE(reports.mentions(
        "Couldn't find the given section \"s\" and key \"missing\", and no default was given."));

    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[&] { cfg.erase_section("nope"); }, "Cannot erase nonexistent section \"nope\"."},
        {[&] { cfg.erase_section_key("nope", "k"); },
         "Cannot erase key \"k\" from nonexistent section \"nope\"."},
        {[&] { cfg.erase_section_key("s", "k"); }, "Cannot erase nonexistent key \"k\" from section \"s\"."},
        {[&] { keys(cfg, "nope"); }, "Cannot get keys from nonexistent section \"nope\"."},
    };
    for (const Case& c : cases) {
        reports.clear();
        c.call();
        EXPECT_TRUE(reports.mentions(c.message)) << c.message;
    }
    EXPECT_EQ(keys(cfg, "s"), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ConfigFileTest, ReadingMergesIntoTheContent) {
    ConfigFile cfg;
    cfg.set_value("s", "drop", 1);
    cfg.set_value("s", "keep", 1);
    const char* text = "top=1\n"
                       "[s] ; comment\n"
                       "keep = 2\n"
                       "drop = null\n"
                       "never = null\n"
                       "=5\n"
                       "[ ]\n"
                       "list = [1, \"two\"]\n"
                       "[  spaced  ]\n"
                       "v = Vector2(1, 2)\n";
    ASSERT_EQ(cfg.parse(text), OK);
    ASSERT_EQ(cfg.parse(text), OK); // twice: still one copy of each

    List<String> sections;
    cfg.get_sections(&sections);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(u8(sections.front()->get()), "s");
    EXPECT_EQ(u8(sections.front()->next()->get()), "");
    EXPECT_EQ(u8(sections.back()->get()), "spaced");
    EXPECT_EQ(keys(cfg, "s"), (std::vector<std::string>{"keep", "list"}));
    EXPECT_EQ(keys(cfg, ""), (std::vector<std::string>{"top"}));
    EXPECT_EQ(int(cfg.get_value("s", "keep")), 2);
    EXPECT_EQ(Array(cfg.get_value("s", "list")).size(), 2);
    EXPECT_EQ(Vector2(cfg.get_value("spaced", "v")), Vector2(1, 2));
}

TEST_F(ConfigFileTest, ParseErrorsNameThePlaceAndKeepWhatWasRead) {
    ReportCatcher reports;
    ConfigFile cfg;
    EXPECT_EQ(cfg.parse("a = ("), ERR_PARSE_ERROR);
    EXPECT_TRUE(reports.mentions("ConfigFile parse error at <string>:0: "));

    dir.write("bad.cfg", "[s]\nok = 1\n\nbroken = Vector2(1,\n");
    reports.clear();
    EXPECT_NE(cfg.load(path("bad.cfg")), OK);
    EXPECT_TRUE(reports.mentions("ConfigFile parse error at " + (dir / "bad.cfg").string() + ":"));
    EXPECT_EQ(int(cfg.get_value("s", "ok")), 1);

    EXPECT_EQ(cfg.load(path("missing.cfg")), ERR_FILE_NOT_FOUND);
}

// A save that cannot complete (here the file-size limit stops the writes)
// must leave the old file whole and say so.
TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile) {
    dir.write("keep.cfg", "[old]\n\nvalue=1\n");
    String target = path("keep.cfg");
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        ConfigFile cfg;
        cfg.set_value("new", "value", String("a text longer than the limit allows"));
        _exit(int(cfg.save(target)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(ERR_FILE_CANT_WRITE));
    EXPECT_EQ(orvik::test::read_file(dir / "keep.cfg"), "[old]\n\nvalue=1\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "keep.cfg.tmp"));

    EXPECT_EQ(ConfigFile().save(path("no/such/dir/x.cfg")), ERR_FILE_NOT_FOUND);
}

TEST_F(ConfigFileTest, EncryptedFilesWithAKeyOrAPassword) {
    ConfigFile cfg;
    cfg.set_value("secret", "gold", 250);
    cfg.set_value("secret", "name", String("Velko"));
    Vector<uint8_t> key;
    for (int i = 0; i < 32; i++) key.push_back(uint8_t(i * 7 + 1));

    ASSERT_EQ(cfg.save_encrypted(path("key.cfg"), key), OK);
    const std::string bytes = orvik::test::read_file(dir / "key.cfg");
    EXPECT_EQ(bytes.substr(0, 4), "OVEC");
    EXPECT_EQ(bytes.find("Velko"), std::string::npos);

    // openssl decrypts the blocks after the 32-byte header to the plain text, zero-padded.
    std::string hex;
    for (int i = 0; i < key.size(); i++) {
        char b[3];
        snprintf(b, sizeof(b), "%02x", key[i]);
        hex += b;
    }
    dir.write("blocks.bin", bytes.substr(32));
    ASSERT_EQ(orvik::test::run_command("openssl enc -d -aes-256-ecb -nopad -K " + hex + " -in '" +
                                       (dir / "blocks.bin").string() + "' -out '" + (dir / "plain.txt").string() +
                                       "'"),
              0);
    const std::string plain = orvik::test::read_file(dir / "plain.txt");
    EXPECT_EQ(plain.substr(0, plain.find('\0')), "[secret]\n\ngold=250\nname=\"Velko\"\n");

    ConfigFile back;
    ASSERT_EQ(back.load_encrypted(path("key.cfg"), key), OK);
    EXPECT_EQ(int(back.get_value("secret", "gold")), 250);

    ASSERT_EQ(cfg.save_encrypted_pass(path("pass.cfg"), "open sesame"), OK);
    ConfigFile by_pass;
    ASSERT_EQ(by_pass.load_encrypted_pass(path("pass.cfg"), "open sesame"), OK);
    EXPECT_EQ(u8(String(by_pass.get_value("secret", "name"))), "Velko");

    ConfigFile wrong;
    ReportCatcher catcher;
    EXPECT_NE(wrong.load_encrypted_pass(path("pass.cfg"), "open barley"), OK);
    EXPECT_FALSE(wrong.has_section("secret"));
    EXPECT_NE(wrong.load_encrypted(path("missing.cfg"), key), OK);

    // A key of the wrong size creates no file.
    key.resize(16);
    EXPECT_EQ(cfg.save_encrypted(path("short.cfg"), key), ERR_INVALID_PARAMETER);
    EXPECT_FALSE(std::filesystem::exists(dir / "short.cfg"));
}

TEST_F(ConfigFileTest, ScriptsReachTheMethods) {
    static bool registered = [] {
        ClassDB::register_class<ConfigFile>();
        return true;
    }();
    (void)registered;
    Object* obj = ClassDB::instance("ConfigFile");
    ASSERT_NE(obj, nullptr);
    Variant held(obj);
    obj->call("set_value", "s", "k", 5);
    EXPECT_EQ(int(obj->call("get_value", "s", "k")), 5);
    EXPECT_EQ(obj->call("get_value", "s", "x", 7).operator int(), 7);
    PoolStringArray sections = obj->call("get_sections");
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(u8(sections[0]), "s");
    PoolStringArray keys = obj->call("get_section_keys", "s");
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(int(obj->call("parse", "[t]\nz=1")), int(OK));
    EXPECT_TRUE(bool(obj->call("has_section_key", "t", "z")));
    EXPECT_TRUE(ClassDB::has_method("ConfigFile", "save_encrypted_pass"));
    EXPECT_TRUE(ClassDB::has_method("ConfigFile", "load_encrypted"));
}

} // namespace
