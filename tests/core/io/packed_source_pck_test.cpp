#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/io/file_access_pack.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/support/pck_writer.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

std::string pck_utf8(const String& s) {
    return std::string(s.utf8().get_data());
}

struct PckFixture : ::testing::Test {
    TempDir dir;
    PackedData packs;

    void SetUp() override { test_os().embedded_pck_offset = 0; }
    void TearDown() override { test_os().embedded_pck_offset = 0; }

    String file(const char* p_name, const std::string& p_bytes) {
        return String::utf8(dir.write(p_name, p_bytes).string().c_str());
    }
    // The whole content of a packed path, or "<none>".
    std::string read(const String& p_path) {
        FileAccessRef f(FileAccess::open(p_path, FileAccess::READ));
        if (!f) return "<none>";
        std::string s(size_t(f->get_len()), '\0');
        f->get_buffer(reinterpret_cast<uint8_t*>(s.data()), s.size());
        return s;
    }
    std::vector<std::string> listing(const char* p_dir) {
        DirAccessPack da;
        std::vector<std::string> names;
        if (da.change_dir(p_dir) != OK) return names;
        da.list_dir_begin();
        for (String n = da.get_next(); !n.empty(); n = da.get_next()) names.push_back(pck_utf8(n));
        return names;
    }
};

typedef std::vector<std::string> PckNames;

} // namespace

TEST_F(PckFixture, MountsEntriesAndTheirDirectories) {
    String pck = file("one.pck", make_pck({{"res://a.txt", "alpha"},
                                          {"res://dir/b.txt", "beta", 3}, // stored with zero padding
                                          {"res://only/", ""},
                                          {"icon.png", "png"}}));
    ReportCatcher catcher;
    ASSERT_EQ(packs.add_pack(pck, true, 0), OK);
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(read("res://a.txt"), "alpha");
    EXPECT_EQ(read("res://dir/b.txt"), "beta");
    EXPECT_EQ(listing("res://"), (PckNames{"dir", "only", "a.txt", "icon.png"}));
    EXPECT_EQ(listing("res://only"), PckNames{});
    EXPECT_TRUE(packs.has_packed_path("res://only/"));
    // Keys are the exact spelling: "icon.png" is listed but res://icon.png is not a key.
    EXPECT_FALSE(packs.has_packed_path("res://icon.png"));
    EXPECT_EQ(read("icon.png"), "png");
}

TEST_F(PckFixture, LaterPacksReplaceOnlyWithTheFlag) {
    String first = file("1.pck", make_pck({{"res://a.png", "first"}}));
    String second = file("2.pck", make_pck({{"res://a.png", "second"}}));
    ASSERT_EQ(packs.add_pack(first, true, 0), OK);
    ASSERT_EQ(packs.add_pack(second, false, 0), OK);
    EXPECT_EQ(read("res://a.png"), "first");
    ASSERT_EQ(packs.add_pack(second, true, 0), OK);
    EXPECT_EQ(read("res://a.png"), "second");
    EXPECT_EQ(listing("res://"), PckNames{"a.png"});
}

TEST_F(PckFixture, VersionsAreCheckedWithTheirMessages) {
    struct {
        uint32_t version, major, minor;
        const char* message; // null: accepted
    } cases[] = {
            {2, 3, 5, "Pack version unsupported: 2."},
            {1, 3, 6, "Pack created with a newer version of the engine: 3.6."},
            {1, 4, 0, "Pack created with a newer version of the engine: 4.0."},
            {1, 2, 9, nullptr},
            {1, 3, 5, nullptr},
    };
    for (const auto& c : cases) {
        PckOptions o;
        o.version = c.version;
        o.major = c.major;
        o.minor = c.minor;
        String pck = file("v.pck", make_pck({{"res://v.txt", "v"}}, o));
        PackedData fresh;
        ReportCatcher catcher;
        Error err = fresh.add_pack(pck, true, 0);
        if (c.message) {
            EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED) << c.message;
            EXPECT_TRUE(catcher.mentions(c.message)) << c.message;
            EXPECT_FALSE(fresh.has_packed_path("res://v.txt"));
        } else {
            EXPECT_EQ(err, OK) << c.major << "." << c.minor;
            EXPECT_EQ(catcher.count(), 0u);
        }
    }
}

TEST_F(PckFixture, AnythingElseIsRefusedSilently) {
    ReportCatcher catcher;
    EXPECT_EQ(packs.add_pack(file("text.pck", "just some text, not a pack at all"), true, 0), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(packs.add_pack(file("tiny.pck", "OV"), true, 0), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(packs.add_pack("/no/such/file.pck", true, 0), ERR_FILE_UNRECOGNIZED);
    // A trailer magic with a length reaching before the file's start.
    EXPECT_EQ(packs.add_pack(file("liar.pck", std::string("xxxx\xff\xff\xff\xff\xff\xff\xff\x7fOVPC", 16)), true, 0),
              ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(catcher.count(), 0u);

    EXPECT_EQ(packs.add_pack(file("empty.pck", make_pck({})), true, 0), OK);
}

TEST_F(PckFixture, MountsAtAnOffsetInsideALargerFile) {
    std::string pack = make_pck({{"res://in.txt", "inside"}});
    String big = file("big.bin", std::string(100, 'x') + pack + "tail");
    ASSERT_EQ(packs.add_pack(big, true, 100), OK);
    EXPECT_EQ(read("res://in.txt"), "inside");

    ReportCatcher catcher;
    EXPECT_EQ(packs.add_pack(big, true, 16), ERR_FILE_UNRECOGNIZED);
    EXPECT_TRUE(catcher.mentions("Loading self-contained executable with offset not supported."));
}

TEST_F(PckFixture, FindsAPackAppendedToARealExecutable) {
    std::string exe = read_file("/bin/true");
    ASSERT_FALSE(exe.empty());
    PckOptions o;
    o.base = exe.size(); // mounted at offset 0: offsets count from the executable's start
    String path = file("game", exe + pck_with_trailer(make_pck({{"res://project.binary", "settings"}}, o)));
    ASSERT_EQ(packs.add_pack(path, true, 0), OK);
    EXPECT_EQ(read("res://project.binary"), "settings");
}

TEST_F(PckFixture, FindsAPackInTheExecutablesSection) {
    std::string d = dir.path().string();
    dir.write("main.cpp", "int main() { return 0; }\n");
    ASSERT_EQ(run_command("cd " + d + " && g++ -o prog main.cpp"), 0);
    // The section's position is known only once it is in place, and the
    // pack stores positions in the whole file: add it, then refill it with
    // a pack of the same size that knows its base.
    dir.write("pack", make_pck({{"res://s.txt", "from section"}}));
    ASSERT_EQ(run_command("cd " + d + " && objcopy --add-section pck=pack prog prog2"), 0);
    ASSERT_EQ(run_command("cd " + d + " && objdump -h prog2 | awk '$2==\"pck\" {print $6}' > off"), 0);
    uint64_t section = std::stoull(read_file(dir / "off"), nullptr, 16);
    ASSERT_GT(section, 0u);
    PckOptions o;
    o.base = section;
    dir.write("pack", make_pck({{"res://s.txt", "from section"}}, o));
    ASSERT_EQ(run_command("cd " + d + " && objcopy --update-section pck=pack prog2 prog3"), 0);
    ASSERT_EQ(run_command("cd " + d + " && objdump -h prog3 | awk '$2==\"pck\" {print $6}' > off3"), 0);
    ASSERT_EQ(std::stoull(read_file(dir / "off3"), nullptr, 16), section);

    test_os().embedded_pck_offset = section;
    ASSERT_EQ(packs.add_pack(String::utf8((dir / "prog3").string().c_str()), true, 0), OK);
    EXPECT_EQ(read("res://s.txt"), "from section");
}

TEST_F(PckFixture, DamagedTablesStopTheMountAndAddNothing) {
    std::string good = make_pck({{"res://a.txt", "alpha"}, {"res://b.txt", "beta"}});
    auto with_word = [&](size_t p_at, uint32_t p_value) {
        std::string s = good;
        for (int i = 0; i < 4; i++) s[p_at + size_t(i)] = char((p_value >> (8 * i)) & 0xFF);
        return s;
    };
    const size_t count_at = 84, second_len_at = 88 + 4 + 11 + 32;
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
            {"count beyond the file", with_word(count_at, 1000000)},
            {"path length 2^31", with_word(second_len_at, 0x80000000u)},
            {"path length beyond the file", with_word(second_len_at, 500)},
            {"truncated table", good.substr(0, second_len_at + 10)},
    };
    for (const auto& c : cases) {
        PackedData fresh;
        ReportCatcher catcher;
        EXPECT_EQ(fresh.add_pack(file("bad.pck", c.bytes), true, 0), ERR_FILE_UNRECOGNIZED) << c.name;
        EXPECT_GE(catcher.count(), 1u) << c.name;
        EXPECT_FALSE(fresh.has_packed_path("res://a.txt")) << c.name;
    }
}

TEST_F(PckFixture, ACutPackDeliversWhatItHasAndReachesTheEnd) {
    std::string pack = make_pck({{"res://a.txt", "0123456789"}});
    String path = file("cut.pck", pack.substr(0, pack.size() - 4)); // the last 4 data bytes are missing
    ASSERT_EQ(packs.add_pack(path, true, 0), OK);
    FileAccessRef f(FileAccess::open("res://a.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    uint8_t buf[10];
    EXPECT_EQ(f->get_buffer(buf, 10), 6u);
    EXPECT_TRUE(f->eof_reached());
}

TEST_F(PckFixture, APackInsideAPackMounts) {
    std::string inner = make_pck({{"res://deep.txt", "deep"}});
    String outer = file("outer.pck", make_pck({{"res://inner.pck", inner}}));
    ASSERT_EQ(packs.add_pack(outer, true, 0), OK);
    ASSERT_EQ(packs.add_pack("res://inner.pck", true, 0), OK);
    EXPECT_EQ(read("res://deep.txt"), "deep");
}
