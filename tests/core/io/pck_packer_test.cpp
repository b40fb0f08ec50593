#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <string>

#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

uint64_t packer_le_at(const std::string& p_s, size_t p_at, int p_bytes) {
    uint64_t v = 0;
    for (int i = p_bytes - 1; i >= 0; i--) v = (v << 8) | uint8_t(p_s[p_at + size_t(i)]);
    return v;
}

struct PackerFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        test_os();
        ensure_variant_setup();
    }
    String path(const char* p_name) { return String::utf8((dir / p_name).string().c_str()); }
    String source(const char* p_name, const std::string& p_bytes) {
        return String::utf8(dir.write(p_name, p_bytes).string().c_str());
    }
};

} // namespace

TEST_F(PackerFixture, AlignedLayoutPlacesDataOnBoundaries) {
    PCKPacker packer;
    ASSERT_EQ(packer.pck_start(path("a.pck"), 16), OK);
    ASSERT_EQ(packer.add_file("res://a.txt", source("a.txt", "hello")), OK);
    ASSERT_EQ(packer.flush(), OK);

    std::string pck = read_file(dir / "a.pck");
    ASSERT_EQ(pck.size(), 160u);
    EXPECT_EQ(pck.substr(0, 4), "OVPC");
    EXPECT_EQ(packer_le_at(pck, 4, 4), 1u);
    EXPECT_EQ(packer_le_at(pck, 8, 4), 3u);
    EXPECT_EQ(packer_le_at(pck, 12, 4), 5u);
    EXPECT_EQ(packer_le_at(pck, 16, 4), 2u);
    EXPECT_EQ(pck.substr(20, 64), std::string(64, '\0'));
    EXPECT_EQ(packer_le_at(pck, 84, 4), 1u);
    EXPECT_EQ(packer_le_at(pck, 88, 4), 11u);
    EXPECT_EQ(pck.substr(92, 11), "res://a.txt");
    EXPECT_EQ(packer_le_at(pck, 103, 8), 144u);
    EXPECT_EQ(packer_le_at(pck, 111, 8), 5u);
    EXPECT_EQ(pck.substr(119, 25), std::string(25, '\0')); // MD5 field and padding
    EXPECT_EQ(pck.substr(144, 5), "hello");
    EXPECT_EQ(pck.substr(149), std::string(11, '\0'));
}

TEST_F(PackerFixture, WithoutAlignmentDataFollowTheTable) {
    for (int alignment : {0, 1}) {
        PCKPacker packer;
        ASSERT_EQ(packer.pck_start(path("b.pck"), alignment), OK);
        packer.add_file("res://e", source("e", ""));
        packer.add_file("res://x", source("x", "xyz"));
        ASSERT_EQ(packer.flush(), OK);
        std::string pck = read_file(dir / "b.pck");
        size_t table_end = 88 + 2 * (4 + 7 + 32);
        EXPECT_EQ(pck.size(), table_end + 3) << alignment;
        EXPECT_EQ(packer_le_at(pck, 88 + 4 + 7, 8), table_end); // the empty file
        EXPECT_EQ(packer_le_at(pck, 88 + 43 + 4 + 7, 8), table_end) << alignment;
    }
}

TEST_F(PackerFixture, PacksMountAndReadBack) {
    PCKPacker packer;
    ASSERT_EQ(packer.pck_start(path("empty.pck")), OK);
    ASSERT_EQ(packer.flush(), OK);
    EXPECT_EQ(read_file(dir / "empty.pck").size(), 88u);

    ASSERT_EQ(packer.pck_start(path("c.pck"), 32), OK);
    packer.add_file("res://dup.txt", source("1", "one"));
    packer.add_file("res://dup.txt", source("2", "two"));
    packer.add_file("res://z/empty", source("0", ""));
    ASSERT_EQ(packer.flush(), OK);
    EXPECT_EQ(packer_le_at(read_file(dir / "c.pck"), 84, 4), 3u);

    for (bool replace : {false, true}) {
        PackedData packs;
        ASSERT_EQ(packs.add_pack(path("empty.pck"), true, 0), OK);
        ASSERT_EQ(packs.add_pack(path("c.pck"), replace, 0), OK);
        FileAccessRef f(FileAccess::open("res://dup.txt", FileAccess::READ));
        ASSERT_TRUE(f);
        EXPECT_EQ(std::string(f->get_line().utf8().get_data()), replace ? "two" : "one");
        EXPECT_TRUE(FileAccess::exists("res://z/empty"));
    }
}

TEST_F(PackerFixture, MisuseIsReported) {
    PCKPacker packer;
    ReportCatcher catcher;
    EXPECT_EQ(packer.flush(), ERR_INVALID_PARAMETER);
    EXPECT_EQ(packer.add_file("res://a", source("a", "a")), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(catcher.mentions("File must be opened before use."));

    EXPECT_EQ(packer.pck_start("/no/such/dir/x.pck"), ERR_CANT_CREATE);
    EXPECT_TRUE(catcher.mentions("Can't open file to write: /no/such/dir/x.pck."));
    EXPECT_EQ(packer.pck_start(path("n.pck"), -4), ERR_INVALID_PARAMETER);

    ASSERT_EQ(packer.pck_start(path("d.pck")), OK);
    catcher.clear();
    EXPECT_EQ(packer.add_file("res://gone", path("missing")), ERR_FILE_CANT_OPEN);
    EXPECT_EQ(catcher.count(), 0u);
    ASSERT_EQ(packer.flush(), OK);
    EXPECT_EQ(packer.flush(), ERR_INVALID_PARAMETER); // the pack is finished
}

TEST_F(PackerFixture, SourcesThatChangeOrWritesThatFailAreErrors) {
    PCKPacker packer;
    ReportCatcher catcher;
    ASSERT_EQ(packer.pck_start(path("s.pck")), OK);
    String shrinking = source("shrink", std::string(100000, 'a'));
    packer.add_file("res://shrink", shrinking);
    dir.write("shrink", "short now");
    EXPECT_EQ(packer.flush(), ERR_FILE_CANT_READ);

    ASSERT_EQ(packer.pck_start(path("v.pck")), OK);
    packer.add_file("res://vanish", source("vanish", "here"));
    std::filesystem::remove(dir / "vanish");
    EXPECT_EQ(packer.flush(), ERR_FILE_CANT_OPEN);

}

// Runs in a child process whose files may not grow past 64 KiB.
void packer_flush_into_a_full_disk(const String& p_big, const String& p_pck) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = 65536;
    limit.rlim_max = 65536;
    setrlimit(RLIMIT_FSIZE, &limit);
    PCKPacker packer;
    if (packer.pck_start(p_pck) != OK) exit(2);
    packer.add_file("res://big", p_big);
    exit(packer.flush() == ERR_FILE_CANT_WRITE ? 0 : 1);
}

TEST_F(PackerFixture, AFullDiskFailsTheFlush) {
    String big = source("big", std::string(200000, 'b'));
    EXPECT_EXIT(packer_flush_into_a_full_disk(big, path("full.pck")), ::testing::ExitedWithCode(0), "");
}

TEST_F(PackerFixture, VerboseFlushCountsEachFile) {
    PCKPacker packer;
    ASSERT_EQ(packer.pck_start(path("v.pck")), OK);
    packer.add_file("res://1", source("1", "1"));
    packer.add_file("res://2", source("2", "2"));
    packer.add_file("res://3", source("3", "3"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(packer.flush(true), OK);
    std::string out = testing::internal::GetCapturedStdout();
    std::string d = dir.path().string();
    EXPECT_NE(out.find("[1/3 - 33%] PCKPacker flush: " + d + "/1 -> res://1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[2/3 - 66%] PCKPacker flush: " + d + "/2 -> res://2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[3/3 - 100%] PCKPacker flush: " + d + "/3 -> res://3\n\n"), std::string::npos) << out;
}
