#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/io/file_access_pack.h"
#include "core/project_settings.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

using orvik::test::U;
using orvik::test::S;

// Serves entries as byte ranges of their pack file and counts the files it makes.
struct RangeSource : PackSource {
    int files_made = 0;
    bool try_open_pack(const String&, bool, uint64_t) override { return false; }
    FileAccess* get_file(const String& p_path, PackedData::PackedFile* p_file) override {
        files_made++;
        return memnew(FileAccessPack(p_path, *p_file));
    }
};

// A table with one source over a pack file of known bytes: "HEADER" then
// "0123456789" (res://a.txt, 10 bytes at offset 6) then "abc".
struct PackFixture : ::testing::Test {
    TempDir dir;
    String pack;
    PackedData table;
    RangeSource* source = nullptr;

    void SetUp() override {
        test_os();
        pack = S(dir.write("one.pck", "HEADER0123456789abc"));
        source = memnew(RangeSource);
        table.add_pack_source(source);
    }
    void add(const String& p_path, uint64_t p_offset, uint64_t p_size, bool p_replace = false,
             const String& p_pack = String()) {
        table.add_path(p_pack.empty() ? pack : p_pack, p_path, p_offset, p_size, nullptr, source, p_replace);
    }
    std::vector<std::string> listing(DirAccess& p_da) {
        std::vector<std::string> names;
        p_da.list_dir_begin();
        for (String n = p_da.get_next(); !n.empty(); n = p_da.get_next()) {
            names.push_back((p_da.current_is_dir() ? "d:" : "f:") + U(n));
        }
        p_da.list_dir_end();
        return names;
    }
};

} // namespace

TEST(PackedData, KeyIsTheDigestOfTheExactSpellingInTwoLittleEndianHalves) {
    // MD5("") = d41d8cd98f00b204 e9800998ecf8427e
    PackedData::PathMD5 empty{String()};
    EXPECT_EQ(empty.first_half, 0x04b2008fd98c1dd4ull);
    EXPECT_EQ(empty.second_half, 0x7e42f8ec980980e9ull);
    EXPECT_FALSE(PackedData::PathMD5(String("res://a.png")) == PackedData::PathMD5(String("res://A.png")));
    EXPECT_TRUE(PackedData::PathMD5(String("res://a.png")) == PackedData::PathMD5(String("res://a.png")));
}

TEST_F(PackFixture, ShortReadsPassTheEndAndSeeksBackClearIt) {
    add("res://a.txt", 6, 10);
    FileAccessRef f(FileAccess::open("res://a.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->get_len(), 10u);
    EXPECT_EQ(f->get_8(), '0');

    uint8_t buf[8] = {};
    f->seek(8);
    EXPECT_EQ(f->get_buffer(buf, 5), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "89");
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
    EXPECT_EQ(f->get_position(), 13u);
    EXPECT_EQ(f->get_buffer(buf, 5), 0u);

    f->seek(4);
    EXPECT_FALSE(f->eof_reached());
    EXPECT_EQ(f->get_buffer(buf, 3), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "456");

    f->seek(10); // exactly the size: not yet past the end
    EXPECT_FALSE(f->eof_reached());
    EXPECT_EQ(f->get_8(), 0);
    EXPECT_TRUE(f->eof_reached());

    f->seek_end(-1);
    EXPECT_EQ(f->get_position(), 9u);
    EXPECT_EQ(f->get_8(), '9');

    f->seek(0);
    f->set_endian_swap(true);
    EXPECT_EQ(f->get_16(), ('0' << 8) | '1');
}

TEST_F(PackFixture, WritesFailAndPathQueriesAnswerFixedValues) {
    add("res://a.txt", 6, 10);
    add("res://sub/b.txt", 16, 3);
    FileAccessRef f(FileAccess::open("res://a.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    ReportCatcher catcher;
    f->store_8(1);
    f->store_32(7);
    f->flush();
    EXPECT_EQ(catcher.count(), 1u + 4u + 1u);
    EXPECT_TRUE(catcher.has_error("Method failed."));
    EXPECT_EQ(f->reopen("res://a.txt", FileAccess::READ), ERR_UNAVAILABLE);
    EXPECT_FALSE(f->file_exists("res://a.txt"));
    EXPECT_EQ(U(f->get_path()), "");
    f->seek(0);
    EXPECT_EQ(f->get_8(), '0'); // the failed writes changed nothing

    for (const char* path : {"res://a.txt", "res://sub"}) {
        EXPECT_EQ(FileAccess::get_modified_time(path), 0u) << path;
        EXPECT_EQ(FileAccess::get_unix_permissions(path), 0u) << path;
        EXPECT_EQ(FileAccess::set_unix_permissions(path, 0644), ERR_UNAVAILABLE) << path;
    }
}

TEST_F(PackFixture, ReadsComeFromThePackAndWritesFromTheFileSystem) {
    ProjectSettings settings;
    settings.set_resource_path(S(dir.path()));
    add("res://a.txt", 6, 10);

    EXPECT_TRUE(FileAccess::exists("res://a.txt"));
    EXPECT_EQ(source->files_made, 0); // existence needs no open
    Error err = FAILED;
    {
        FileAccessRef f(FileAccess::open("res://a.txt", FileAccess::READ, &err));
        ASSERT_TRUE(f);
        EXPECT_EQ(err, OK);
        EXPECT_EQ(U(f->get_line()), "0123456789");
    }
    EXPECT_EQ(source->files_made, 1);
    {
        FileAccessRef w(FileAccess::open("res://a.txt", FileAccess::WRITE, &err));
        ASSERT_TRUE(w);
        w->store_string("real");
    }
    EXPECT_EQ(read_file(dir / "a.txt"), "real");
    EXPECT_EQ(source->files_made, 1);

    // While lookups are off the table is bypassed for every query.
    table.set_lookups_disabled(true);
    FileAccessRef real(FileAccess::open("res://a.txt", FileAccess::READ));
    ASSERT_TRUE(real);
    EXPECT_EQ(U(real->get_line()), "real");
    EXPECT_NE(FileAccess::get_unix_permissions("res://a.txt"), 0u);
    table.set_lookups_disabled(false);
}

TEST_F(PackFixture, ReplaceFlagPicksTheEntryAndTheTreeListsEachNameOnce) {
    String second = S(dir.write("two.pck", "xxxxxxSECOND-----"));
    add("res://a.txt", 6, 10);
    add("res://a.txt", 6, 6, false, second);
    EXPECT_EQ(U(FileAccess::get_file_as_string("res://a.txt")), "0123456789");
    add("res://a.txt", 6, 6, true, second);
    EXPECT_EQ(U(FileAccess::get_file_as_string("res://a.txt")), "SECOND");

    DirAccessPack da;
    EXPECT_EQ(listing(da), std::vector<std::string>{"f:a.txt"});
}

TEST_F(PackFixture, ErasedEntriesExistButDoNotOpenAndPathsAreTakenAsSpelled) {
    add("res://gone.txt", 0, 4); // offset 0: erased
    add("icon.png", 6, 10);      // no "res://": listed at the root, found only as spelled
    add("res://dir/", 6, 0);     // a directory only
    EXPECT_TRUE(FileAccess::exists("res://gone.txt"));
    EXPECT_EQ(table.open_packed_file("res://gone.txt"), nullptr);
    EXPECT_EQ(table.open_packed_file("res://icon.png"), nullptr);
    FileAccess* icon = table.open_packed_file("icon.png");
    ASSERT_NE(icon, nullptr);
    memdelete(icon);
    EXPECT_TRUE(table.has_packed_path("res://dir/"));
    EXPECT_TRUE(table.has_packed_directory("res://dir"));

    DirAccessPack da;
    EXPECT_EQ(listing(da), (std::vector<std::string>{"d:dir", "f:gone.txt", "f:icon.png"}));
    ASSERT_EQ(da.change_dir("dir"), OK);
    EXPECT_TRUE(listing(da).empty());
}

TEST_F(PackFixture, DirectoryWalkListsDirectoriesFirstInNameOrder) {
    for (const char* p : {"res://b/x", "res://a/y", "res://z.png", "res://c.txt", "res://a/deep/k"}) add(p, 6, 1);
    DirAccessPack da;
    EXPECT_EQ(listing(da), (std::vector<std::string>{"d:a", "d:b", "f:c.txt", "f:z.png"}));
    EXPECT_EQ(U(da.get_current_dir()), "res://");
    EXPECT_EQ(da.change_dir(".."), ERR_INVALID_PARAMETER);
    EXPECT_EQ(da.change_dir("z.png"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(da.change_dir("missing"), ERR_INVALID_PARAMETER);

    ASSERT_EQ(da.change_dir("a/deep"), OK);
    EXPECT_EQ(U(da.get_current_dir()), "res://a/deep");
    ASSERT_EQ(da.change_dir(".."), OK);
    EXPECT_EQ(U(da.get_current_dir()), "res://a");
    EXPECT_EQ(listing(da), (std::vector<std::string>{"d:deep", "f:y"}));
    EXPECT_TRUE(da.file_exists("y"));
    EXPECT_FALSE(da.file_exists("deep"));
    EXPECT_TRUE(da.dir_exists("deep"));
    EXPECT_TRUE(da.file_exists("res://b/x"));
    EXPECT_TRUE(da.dir_exists("/b"));
    ASSERT_EQ(da.change_dir("res://"), OK);
    EXPECT_EQ(U(da.get_current_dir()), "res://");
    ASSERT_EQ(da.change_dir("a\\deep"), OK);
    EXPECT_EQ(U(da.get_current_dir()), "res://a/deep");

    EXPECT_EQ(U(da.get_filesystem_type()), "PCK");
    EXPECT_EQ(da.make_dir("n"), ERR_UNAVAILABLE);
    EXPECT_EQ(da.rename("k", "j"), ERR_UNAVAILABLE);
    EXPECT_EQ(da.remove("k"), ERR_UNAVAILABLE);
    EXPECT_EQ(da.create_link("k", "j"), FAILED);
    EXPECT_EQ(listing(da), std::vector<std::string>{"f:k"});
}

TEST_F(PackFixture, MissingPackFileIsReportedAndReadsNothing) {
    add("res://lost.txt", 6, 10, false, S(dir / "missing.pck"));
    ReportCatcher catcher;
    FileAccessRef f(FileAccess::open("res://lost.txt", FileAccess::READ));
    ASSERT_TRUE(f); // the source still hands the object over
    EXPECT_TRUE(catcher.has_message_containing("Can't open pack-referenced file"));
    EXPECT_FALSE(f->is_open());
    uint8_t buf[4];
    EXPECT_EQ(f->get_buffer(buf, 4), 0u);
    EXPECT_EQ(f->get_8(), 0);
    f->close();
}

TEST_F(PackFixture, APackHoldingItsOwnPathStopsNesting) {
    add("res://self.pck", 6, 10, false, "res://self.pck");
    ReportCatcher catcher;
    FileAccessRef f(FileAccess::open("res://self.pck", FileAccess::READ));
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->is_open());
    EXPECT_TRUE(catcher.has_message_containing("Packs nest too deeply"));
}

TEST_F(PackFixture, AddPackTriesEverySourceInOrder) {
    struct Accepting : PackSource {
        bool try_open_pack(const String& p_path, bool, uint64_t) override { return p_path.ends_with(".ok"); }
        FileAccess* get_file(const String&, PackedData::PackedFile*) override { return nullptr; }
    };
    table.add_pack_source(nullptr);
    table.add_pack_source(memnew(Accepting));
    EXPECT_EQ(table.add_pack("x.ok", true, 0), OK);
    EXPECT_EQ(table.add_pack("x.zip", true, 0), ERR_FILE_UNRECOGNIZED);
}
