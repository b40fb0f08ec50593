#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/io/file_access_compressed.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

std::string cfile_pattern(size_t p_size) {
    std::string s(p_size, '\0');
    uint32_t x = 7;
    for (size_t i = 0; i < p_size; i++) {
        x = x * 1664525u + 1013904223u;
        s[i] = (x >> 29) < 5 ? char('a' + (i / 7) % 13) : char(x >> 20);
    }
    return s;
}

uint32_t cfile_word_at(const std::string& p_s, size_t p_at) {
    uint32_t v = 0;
    std::memcpy(&v, p_s.data() + p_at, 4);
    return v;
}

std::string cfile_word(uint32_t p_v) {
    return std::string(reinterpret_cast<const char*>(&p_v), 4);
}

struct CompressedFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { test_os(); }

    String path(const char* p_name) { return String::utf8((dir / p_name).string().c_str()); }

    void write(const char* p_name, const std::string& p_data, Compression::Mode p_mode = Compression::MODE_ZSTD,
               const char* p_magic = "OCMP") {
        FileAccessCompressed fac;
        ASSERT_EQ(fac.configure(p_magic, p_mode, 4096), OK);
        ASSERT_EQ(fac.reopen(path(p_name), FileAccess::WRITE), OK);
        fac.store_buffer(reinterpret_cast<const uint8_t*>(p_data.data()), p_data.size());
        fac.close();
    }

    Error open(FileAccessCompressed& r_fac, const char* p_name, const char* p_magic = "OCMP") {
        r_fac.configure(p_magic);
        return r_fac.reopen(path(p_name), FileAccess::READ);
    }
};

} // namespace

TEST_F(CompressedFixture, BlocksSplitTheDataAndReadBackInEveryMode) {
    struct {
        size_t size;
        uint32_t blocks;
    } cases[] = {{10000, 3}, {8192, 3}, {0, 1}, {4095, 1}};
    for (Compression::Mode mode : {Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD,
                                   Compression::MODE_GZIP}) {
        for (const auto& c : cases) {
            std::string data = cfile_pattern(c.size);
            write("c.bin", data, mode);
            std::string raw = read_file(dir / "c.bin");
            ASSERT_GE(raw.size(), 24u);
            EXPECT_EQ(raw.substr(0, 4), "OCMP");
            EXPECT_EQ(cfile_word_at(raw, 4), uint32_t(mode));
            EXPECT_EQ(cfile_word_at(raw, 8), 4096u);
            EXPECT_EQ(cfile_word_at(raw, 12), uint32_t(c.size));
            uint64_t total = 16 + 4 * c.blocks + 4;
            for (uint32_t i = 0; i < c.blocks; i++) total += cfile_word_at(raw, 16 + 4 * i);
            EXPECT_EQ(raw.size(), total) << "mode " << mode << " size " << c.size;
            EXPECT_EQ(raw.substr(raw.size() - 4), "OCMP");

            FileAccessCompressed fac;
            ASSERT_EQ(open(fac, "c.bin"), OK);
            EXPECT_EQ(fac.get_len(), c.size);
            std::string back(c.size, '\0');
            EXPECT_EQ(fac.get_buffer(reinterpret_cast<uint8_t*>(back.data()), c.size), c.size);
            EXPECT_EQ(back, data) << "mode " << mode << " size " << c.size;
            EXPECT_FALSE(fac.eof_reached());
            EXPECT_EQ(fac.get_8(), 0);
            EXPECT_TRUE(fac.eof_reached());
            EXPECT_EQ(fac.get_position(), c.size);
        }
    }
}

TEST_F(CompressedFixture, DeflateBlocksAreReadableWithoutTheEngine) {
    std::string data = cfile_pattern(10000);
    write("c.bin", data, Compression::MODE_DEFLATE);
    std::string script = "import struct,sys,zlib; d=open(sys.argv[1],'rb').read(); "
                         "m,b,t=struct.unpack_from('<III',d,4); n=t//b+1; "
                         "s=struct.unpack_from('<%dI'%n,d,16); p=16+4*n; o=b''\n"
                         "for z in s: o+=zlib.decompress(d[p:p+z]); p+=z\n"
                         "open(sys.argv[2],'wb').write(o)";
    dir.write("read.py", script);
    ASSERT_EQ(run_command("python3 " + (dir / "read.py").string() + " " + (dir / "c.bin").string() + " " +
                          (dir / "out").string()),
              0);
    EXPECT_EQ(read_file(dir / "out"), data);
}

TEST_F(CompressedFixture, SeeksReachEveryBlockAndStopAtTheEnd) {
    std::string data = cfile_pattern(10000);
    write("c.bin", data);
    FileAccessCompressed fac;
    ASSERT_EQ(open(fac, "c.bin"), OK);
    for (uint64_t at : {9999ull, 0ull, 4096ull, 4095ull, 8200ull, 5ull}) {
        fac.seek(at);
        EXPECT_EQ(fac.get_position(), at);
        EXPECT_EQ(char(fac.get_8()), data[at]) << at;
    }
    fac.seek(10000);
    EXPECT_EQ(fac.get_position(), 10000u);
    EXPECT_FALSE(fac.eof_reached());
    EXPECT_EQ(fac.get_8(), 0);
    EXPECT_TRUE(fac.eof_reached());
    EXPECT_EQ(fac.get_error(), ERR_FILE_EOF);

    ReportCatcher catcher;
    fac.seek(3);
    fac.seek(10001); // refused: nothing changes
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(fac.get_position(), 3u);
    fac.seek_end(-2);
    EXPECT_EQ(char(fac.get_8()), data[9998]);
    fac.store_8(1);
    EXPECT_TRUE(catcher.mentions("File has not been opened in write mode."));
}

TEST_F(CompressedFixture, MagicIsFourCharactersAndMustMatch) {
    write("a.bin", "abc", Compression::MODE_ZSTD, "ab");
    EXPECT_EQ(read_file(dir / "a.bin").substr(0, 4), "ab  ");
    write("b.bin", "abc", Compression::MODE_ZSTD, "RSCCXYZ");
    EXPECT_EQ(read_file(dir / "b.bin").substr(0, 4), "RSCC");

    FileAccessCompressed fac;
    EXPECT_EQ(open(fac, "b.bin", "OCMP"), ERR_FILE_UNRECOGNIZED);
    EXPECT_FALSE(fac.is_open());
    ASSERT_EQ(open(fac, "b.bin", "RSCC"), OK);
    EXPECT_EQ(fac.get_len(), 3u);
}

TEST_F(CompressedFixture, WriterRefusesBadSettingsAndOverwritesInPlace) {
    FileAccessCompressed fac;
    ReportCatcher catcher;
    EXPECT_EQ(fac.configure("OCMP", Compression::Mode(4), 4096), ERR_INVALID_PARAMETER);
    EXPECT_EQ(fac.configure("OCMP", Compression::MODE_ZSTD, 0), ERR_INVALID_PARAMETER);
    EXPECT_EQ(fac.reopen(path("x.bin"), FileAccess::READ_WRITE), ERR_UNAVAILABLE);

    ASSERT_EQ(fac.reopen(path("o.bin"), FileAccess::WRITE), OK);
    fac.store_string("0123456789");
    fac.seek(2);
    fac.store_8('X');
    EXPECT_EQ(fac.get_position(), 3u);
    EXPECT_EQ(fac.get_len(), 10u);
    catcher.clear();
    fac.seek(11);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(fac.get_8(), 0);
    EXPECT_TRUE(catcher.mentions("File has not been opened in read mode."));
    fac.close();

    ASSERT_EQ(open(fac, "o.bin"), OK);
    EXPECT_EQ(std::string(fac.get_line().utf8().get_data()), "01X3456789");
    fac.close();
    catcher.clear();
    EXPECT_EQ(fac.get_8(), 0);
    EXPECT_TRUE(catcher.mentions("File must be opened before use."));
}

TEST_F(CompressedFixture, DamagedHeadersAndBlocksAreRefused) {
    write("good.bin", cfile_pattern(10000), Compression::MODE_ZSTD);
    std::string good = read_file(dir / "good.bin");
    auto patched = [&](size_t p_at, const std::string& p_bytes) {
        std::string s = good;
        s.replace(p_at, p_bytes.size(), p_bytes);
        return s;
    };
    ReportCatcher catcher;
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
            {"block size 0", patched(8, cfile_word(0))},
            {"unknown mode", patched(4, cfile_word(9))},
            {"block count beyond the file", patched(8, cfile_word(1)) /* T / 1 + 1 blocks */},
            {"block size beyond the file", patched(16, cfile_word(0x7FFFFFFF))},
            {"first block damaged", patched(28, "\xFF\xFF\xFF\xFF")},
            {"truncated", good.substr(0, 40)},
    };
    for (const auto& c : cases) {
        dir.write("bad.bin", c.bytes);
        FileAccessCompressed fac;
        EXPECT_EQ(open(fac, "bad.bin"), ERR_FILE_CORRUPT) << c.name;
        EXPECT_FALSE(fac.is_open()) << c.name;
    }
    EXPECT_TRUE(catcher.mentions("with block size 0, it is corrupted."));

    // Block sizes swapped between the first two blocks: the first block
    // decodes, the second is cut short and must not serve stale bytes.
    std::string swapped = good;
    uint32_t a = cfile_word_at(good, 16), b = cfile_word_at(good, 20);
    swapped.replace(16, 4, cfile_word(a - 1));
    swapped.replace(20, 4, cfile_word(b + 1));
    dir.write("bad.bin", swapped);
    FileAccessCompressed fac;
    catcher.clear();
    if (open(fac, "bad.bin") == OK) {
        std::string back(10000, '\0');
        EXPECT_EQ(fac.get_buffer(reinterpret_cast<uint8_t*>(back.data()), 10000), uint64_t(-1));
    }
    EXPECT_TRUE(catcher.mentions("Compressed file is corrupt."));
}

TEST_F(CompressedFixture, OpenAfterMagicLeavesAFailedBaseWithTheCaller) {
    write("good.bin", "payload", Compression::MODE_GZIP, "RSCC");
    std::string bad = read_file(dir / "good.bin");
    bad.replace(8, 4, cfile_word(0));
    dir.write("bad.bin", bad);

    ReportCatcher catcher;
    FileAccess* base = FileAccess::open(path("bad.bin"), FileAccess::READ);
    ASSERT_TRUE(base);
    base->seek(4);
    FileAccessCompressed fac;
    EXPECT_EQ(fac.open_after_magic(base), ERR_FILE_CORRUPT);
    EXPECT_TRUE(base->is_open());
    memdelete(base);

    base = FileAccess::open(path("good.bin"), FileAccess::READ);
    base->seek(4);
    ASSERT_EQ(fac.open_after_magic(base), OK);
    EXPECT_EQ(std::string(fac.get_line().utf8().get_data()), "payload");
}
