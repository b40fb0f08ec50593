#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/zip_archive.h"
#include "core/io/zip_reader_ops.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/support/pck_writer.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

std::string zip_numbered(size_t p_size) {
    std::string s(p_size, '\0');
    for (size_t i = 0; i < p_size; i++) s[i] = char('0' + (i * 7 + i / 13) % 43);
    return s;
}

struct ZipFixture : ::testing::Test {
    TempDir dir;
    PackedData packs;

    void SetUp() override {
        test_os();
        packs.add_pack_source(ZipArchive::get_singleton());
    }
    String path(const std::string& p_name) { return String::utf8((dir / p_name).string().c_str()); }
    // Runs Info-ZIP's zip in the temporary folder.
    void zip(const std::string& p_args) {
        ASSERT_EQ(run_command("cd " + dir.path().string() + " && zip -q " + p_args), 0) << p_args;
    }
    std::string read_at(FileAccess* f, uint64_t p_at, size_t p_count) {
        f->seek(p_at);
        std::string s(p_count, '\0');
        s.resize(size_t(f->get_buffer(reinterpret_cast<uint8_t*>(s.data()), p_count)));
        return s;
    }
};

} // namespace

TEST_F(ZipFixture, MountsByExtensionOnlyAtOffsetZero) {
    dir.write("x.txt", "x");
    zip("a.ZIP x.txt");
    zip("b.pcz x.txt");
    zip("c.jar x.txt");
    ReportCatcher catcher;
    EXPECT_EQ(packs.add_pack(path("a.ZIP"), true, 0), OK);
    EXPECT_EQ(packs.add_pack(path("b.pcz"), true, 0), OK);
    EXPECT_EQ(packs.add_pack(path("c.jar"), true, 0), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(packs.add_pack(path("a.ZIP"), true, 16), ERR_FILE_UNRECOGNIZED);
    EXPECT_TRUE(catcher.mentions("Invalid PCK data. Note that loading files with a non-zero offset isn't supported"));
}

TEST_F(ZipFixture, DirectoriesAndFilesReachTheTree) {
    dir.write("dir/x.txt", "in dir");
    zip("-r t.zip dir");
    ASSERT_EQ(packs.add_pack(path("t.zip"), true, 0), OK);
    FileAccessRef f(FileAccess::open("res://dir/x.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->get_line().utf8().get_data()), "in dir");
    EXPECT_TRUE(ZipArchive::get_singleton()->file_exists("res://dir/"));
    DirAccessPack da;
    ASSERT_EQ(da.change_dir("res://dir"), OK);
    EXPECT_TRUE(da.file_exists("x.txt"));
    da.list_dir_begin();
    EXPECT_EQ(std::string(da.get_next().utf8().get_data()), "x.txt");
    EXPECT_TRUE(da.get_next().empty());
}

TEST_F(ZipFixture, TheArchiveMountedLastServesAPath) {
    dir.write("one/x.txt", "first");
    dir.write("two/x.txt", "second");
    ASSERT_EQ(run_command("cd " + dir.path().string() + "/one && zip -q ../1.zip x.txt"), 0);
    ASSERT_EQ(run_command("cd " + dir.path().string() + "/two && zip -q ../2.zip x.txt"), 0);
    ASSERT_EQ(packs.add_pack(path("1.zip"), true, 0), OK);
    ASSERT_EQ(packs.add_pack(path("2.zip"), false, 0), OK);
    FileAccessRef f(FileAccess::open("res://x.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->get_line().utf8().get_data()), "second");
}

TEST_F(ZipFixture, SeeksInDeflatedAndStoredEntries) {
    std::string data = zip_numbered(1000);
    dir.write("d.txt", data);
    dir.write("s.txt", data);
    zip("-9 d.zip d.txt");
    zip("-0 s.zip s.txt");
    ASSERT_EQ(packs.add_pack(path("d.zip"), true, 0), OK);
    ASSERT_EQ(packs.add_pack(path("s.zip"), true, 0), OK);
    for (const char* name : {"res://d.txt", "res://s.txt"}) {
        FileAccessRef f(FileAccess::open(name, FileAccess::READ));
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->get_len(), 1000u);
        EXPECT_EQ(read_at(f, 0, 600), data.substr(0, 600)) << name;
        EXPECT_EQ(read_at(f, 100, 10), data.substr(100, 10)) << name;
        EXPECT_EQ(f->get_position(), 110u);
        EXPECT_EQ(read_at(f, 900, 50), data.substr(900, 50)) << name;
        EXPECT_EQ(read_at(f, 500, 1000), data.substr(500)) << name;
        f->seek_end(-1);
        EXPECT_EQ(char(f->get_8()), data[999]);
    }
}

TEST_F(ZipFixture, EndOfFileIsSeenByTheReadAfterTheLastByte) {
    dir.write("e.txt", "abc");
    zip("e.zip e.txt");
    ASSERT_EQ(packs.add_pack(path("e.zip"), true, 0), OK);
    FileAccessRef f(FileAccess::open("res://e.txt", FileAccess::READ));
    uint8_t buf[3];
    EXPECT_EQ(f->get_buffer(buf, 3), 3u);
    EXPECT_FALSE(f->eof_reached());
    EXPECT_EQ(f->get_8(), 0);
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
    f->seek(0); // a seek leaves the flag to the next read
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(f->get_8(), 'a');
    EXPECT_FALSE(f->eof_reached());

    ReportCatcher catcher;
    f->store_8(1);
    EXPECT_TRUE(catcher.has_error("Method failed."));
    f->close();
    EXPECT_EQ(f->get_buffer(buf, 3), uint64_t(-1));
    EXPECT_EQ(f->get_error(), ERR_UNCONFIGURED);
    ZipArchive::close_handle(nullptr);
    EXPECT_TRUE(catcher.mentions("Cannot close a file if none is open."));
    EXPECT_EQ(unzSeekCurrentFile(nullptr, 0), UNZ_PARAMERROR);
    EXPECT_EQ(unzGetOpaque(nullptr), nullptr);
}

TEST_F(ZipFixture, Bzip2EntriesFailCleanly) {
    dir.write("b.txt", zip_numbered(3000));
    zip("-Z bzip2 bz.zip b.txt");
    ASSERT_EQ(packs.add_pack(path("bz.zip"), true, 0), OK);
    {
        ReportCatcher catcher;
        FileAccessRef f(FileAccess::open("res://b.txt", FileAccess::READ));
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->is_open());
        uint8_t buf[16];
        EXPECT_EQ(f->get_buffer(buf, 16), uint64_t(-1)); // never the still-compressed bytes
        EXPECT_TRUE(catcher.mentions("is compressed with a method that cannot be read."));
    }
    unzFile handle = unzOpen64((dir / "bz.zip").string().c_str());
    ASSERT_TRUE(handle);
    ASSERT_EQ(unzGoToFirstFile(handle), UNZ_OK);
    if (unzOpenCurrentFile(handle) == UNZ_OK) {
        EXPECT_EQ(unzSeekCurrentFile(handle, 10), UNZ_INTERNALERROR);
        unzCloseCurrentFile(handle);
    }
    EXPECT_EQ(unzSeekCurrentFile(handle, 10), UNZ_PARAMERROR); // no entry open
    unzClose(handle);
}

TEST_F(ZipFixture, Zip64ArchivesFromPythonRead) {
    std::string data = zip_numbered(5000);
    dir.write("p.txt", data);
    ASSERT_EQ(run_command("cd " + dir.path().string() +
                          " && python3 -c \"import zipfile; z=zipfile.ZipFile('z64.zip','w',zipfile.ZIP_DEFLATED); "
                          "f=z.open('p.txt','w',force_zip64=True); f.write(open('p.txt','rb').read()); f.close(); "
                          "z.close()\""),
              0);
    ASSERT_EQ(packs.add_pack(path("z64.zip"), true, 0), OK);
    FileAccessRef f(FileAccess::open("res://p.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    EXPECT_EQ(read_at(f, 0, 5000), data);
}

TEST_F(ZipFixture, LongNamesAreRefusedAndTheRestMounts) {
    std::string long_name(300, 'n');
    ASSERT_EQ(run_command("cd " + dir.path().string() +
                          " && python3 -c \"import zipfile; z=zipfile.ZipFile('n.zip','w'); "
                          "z.writestr('" + long_name + "', 'long'); z.writestr('ok.txt', 'fine'); z.close()\""),
              0);
    ReportCatcher catcher;
    ASSERT_EQ(packs.add_pack(path("n.zip"), true, 0), OK);
    EXPECT_TRUE(catcher.mentions("256 bytes or more"));
    EXPECT_TRUE(FileAccess::exists("res://ok.txt"));
    EXPECT_FALSE(packs.has_packed_path(String("res://") + long_name.substr(0, 255).c_str()));
}

TEST_F(ZipFixture, AnArchiveInsideAPackMounts) {
    dir.write("in.txt", "inner");
    zip("in.zip in.txt");
    std::string archive = read_file(dir / "in.zip");
    dir.write("outer.pck", make_pck({{"res://in.zip", archive}}));
    ASSERT_EQ(packs.add_pack(path("outer.pck"), true, 0), OK);
    ASSERT_EQ(packs.add_pack("res://in.zip", true, 0), OK);
    FileAccessRef f(FileAccess::open("res://in.txt", FileAccess::READ));
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->get_line().utf8().get_data()), "inner");
}
