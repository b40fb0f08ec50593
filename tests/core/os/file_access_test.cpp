#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/os/file_access.h"
#include "core/project_settings.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

using orvik::test::U;
using orvik::test::S;

FileAccess* open_bytes(const TempDir& dir, const std::string& bytes) {
    test_os();
    return FileAccess::open(S(dir.write("f.bin", bytes)), FileAccess::READ);
}

// Exposes the protected path mapping.
struct Mapper : FileAccess {
    uint32_t _get_unix_permissions(const String&) override { return 0; }
    Error _set_unix_permissions(const String&, uint32_t) override { return OK; }
    Error _open(const String&, int) override { return OK; }
    uint64_t _get_modified_time(const String&) override { return 0; }
    void close() override {}
    bool is_open() const override { return false; }
    void seek(uint64_t) override {}
    void seek_end(int64_t) override {}
    uint64_t get_position() const override { return 0; }
    uint64_t get_len() const override { return 0; }
    bool eof_reached() const override { return true; }
    uint8_t get_8() const override { return 0; }
    Error get_error() const override { return OK; }
    void flush() override {}
    void store_8(uint8_t) override {}
    bool file_exists(const String&) override { return false; }
    String map(const String& p) const { return fix_path(p); }
};

} // namespace

TEST(FileAccess, LinesDropEveryCarriageReturnAndStopAtZero) {
    TempDir dir;
    std::string long_line(1000, 'x');
    std::string bytes =
        std::string("a\r\nb\n") + "a\rb\n" + "c" + std::string(1, '\0') + "d\n" + long_line + "\nlast";
    FileAccessRef f(open_bytes(dir, bytes));
    ASSERT_TRUE(f);
    const char* expected[] = {"a", "b", "ab", "c", "d"};
    for (const char* e : expected) EXPECT_EQ(U(f->get_line()), e);
    EXPECT_EQ(f->get_line().length(), 1000);
    EXPECT_EQ(U(f->get_line()), "last");
    EXPECT_TRUE(f->eof_reached());
    EXPECT_EQ(U(f->get_line()), "");
}

TEST(FileAccess, TokensSkipBlanks) {
    TempDir dir;
    FileAccessRef f(open_bytes(dir, "  foo bar\n\t\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(U(f->get_token()), "foo");
    EXPECT_EQ(U(f->get_token()), "bar");
    EXPECT_EQ(U(f->get_token()), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(U(f->get_token()), "");
}

TEST(FileAccess, CsvRecordsMatchPythonsWriter) {
    TempDir dir;
    auto csv_path = dir / "py.csv";
    // Python's csv module writes the fixture: quotes, doubled quotes,
    // delimiters and a line break inside a field.
    dir.write("gen.py", "import csv, sys\n"
                        "w = csv.writer(open(sys.argv[1], 'w', newline=''), lineterminator='\\n')\n"
                        "w.writerow(['a', 'b,c', 'd'])\n"
                        "w.writerow(['x\"y'])\n"
                        "w.writerow(['two\\nlines', 'z'])\n"
                        "w.writerow([''])\n");
    ASSERT_EQ(run_command("/usr/bin/python3 " + (dir / "gen.py").string() + " " + csv_path.string()), 0);
    test_os();
    FileAccessRef f(FileAccess::open(S(csv_path), FileAccess::READ));
    ASSERT_TRUE(f);
    std::vector<std::vector<std::string>> expected = {
        {"a", "b,c", "d"}, {"x\"y"}, {"two\nlines", "z"}, {""}, {""}};
    for (const auto& row : expected) {
        Vector<String> got = f->get_csv_line(",");
        ASSERT_EQ(got.size(), int(row.size()));
        for (size_t i = 0; i < row.size(); i++) EXPECT_EQ(U(got.get(int(i))), row[i]);
    }

    ReportCatcher catcher;
    EXPECT_EQ(f->get_csv_line(";;").size(), 0);
    EXPECT_TRUE(catcher.has_message_containing("Only single character delimiters"));
    EXPECT_EQ(f->get_csv_line("\"").size(), 0);
}

TEST(FileAccess, StoredCsvLinesReadBackInPython) {
    TempDir dir;
    test_os();
    auto path = dir / "out.csv";
    {
        FileAccessRef f(FileAccess::open(S(path), FileAccess::WRITE));
        Vector<String> values;
        values.push_back("a");
        values.push_back("b,c");
        values.push_back("d\"e");
        values.push_back("line\nbreak");
        f->store_csv_line(values, ",");
    }
    EXPECT_EQ(read_file(path), "a,\"b,c\",\"d\"\"e\",\"line\nbreak\"\n");
    dir.write("check.py", "import csv, sys\n"
                          "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                          "sys.exit(0 if rows == [['a', 'b,c', 'd\"e', 'line\\nbreak']] else 1)\n");
    EXPECT_EQ(run_command("/usr/bin/python3 " + (dir / "check.py").string() + " " + path.string()), 0);
}

TEST(FileAccess, TypedValuesFollowTheByteOrder) {
    TempDir dir;
    test_os();
    auto path = dir / "typed.bin";
    {
        FileAccessRef f(FileAccess::open(S(path), FileAccess::WRITE));
        f->store_32(0x01020304);
        f->set_endian_swap(true);
        f->store_32(0x01020304);
        f->store_16(0xA1B2);
        f->store_64(0x0102030405060708ull);
        f->set_endian_swap(false);
        f->store_double(-2.5);
        f->store_real(1.5f);
    }
    std::string bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 4u + 4 + 2 + 8 + 8 + 4);
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x04\x03\x02\x01\x01\x02\x03\x04\xA1\xB2", 10));
    EXPECT_EQ(bytes.substr(10, 8), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

    FileAccessRef f(FileAccess::open(S(path), FileAccess::READ));
    EXPECT_EQ(f->get_32(), 0x01020304u);
    f->set_endian_swap(true);
    EXPECT_EQ(f->get_32(), 0x01020304u);
    EXPECT_EQ(f->get_16(), 0xA1B2u);
    EXPECT_EQ(f->get_64(), 0x0102030405060708ull);
    f->set_endian_swap(false);
    EXPECT_EQ(f->get_double(), -2.5);
    EXPECT_EQ(f->get_real(), 1.5f);
    EXPECT_FALSE(f->eof_reached());
    EXPECT_EQ(f->get_8(), 0);
    EXPECT_TRUE(f->eof_reached());
    f->seek(0);
    EXPECT_FALSE(f->eof_reached());
}

TEST(FileAccess, TextWritesAndPascalStringsRoundTrip) {
    TempDir dir;
    test_os();
    auto path = dir / "text.bin";
    {
        FileAccessRef f(FileAccess::open(S(path), FileAccess::WRITE));
        f->store_string("");
        f->store_line("");
        f->store_pascal_string("");
        f->store_pascal_string(String::utf8("h\xc3\xa9llo"));
    }
    EXPECT_EQ(read_file(path), std::string("\n\0\0\0\0\x06\0\0\0h\xc3\xa9llo", 15));
    FileAccessRef f(FileAccess::open(S(path), FileAccess::READ));
    EXPECT_EQ(U(f->get_line()), "");
    EXPECT_EQ(U(f->get_pascal_string()), "");
    EXPECT_EQ(U(f->get_pascal_string()), "h\xc3\xa9llo");
}

TEST(FileAccess, PascalStringLengthFromTheFileIsChecked) {
    TempDir dir;
    test_os();
    // A negative length, one past the bytes left, and a huge one: each is
    // refused with a report instead of allocating or reading past the end.
    const std::string cases[] = {
        std::string("\xff\xff\xff\xff"
                    "abc",
                    7),
        std::string("\x04\0\0\0"
                    "abc",
                    7),
        std::string("\xfe\xff\xff\x7f"
                    "abc",
                    7),
    };
    for (const std::string& bytes : cases) {
        ReportCatcher catcher;
        FileAccessRef f(open_bytes(dir, bytes));
        EXPECT_EQ(U(f->get_pascal_string()), "");
        EXPECT_TRUE(catcher.has_message_containing("Invalid length-prefixed string")) << catcher.count();
    }
    FileAccessRef exact(open_bytes(dir, std::string("\x03\0\0\0"
                                                    "abc",
                                                    7)));
    EXPECT_EQ(U(exact->get_pascal_string()), "abc");
}

TEST(FileAccess, WholeFileReads) {
    TempDir dir;
    test_os();
    auto path = dir.write("whole.txt", "caf\xc3\xa9\r\n");
    Error err = FAILED;
    Vector<uint8_t> bytes = FileAccess::get_file_as_array(S(path), &err);
    EXPECT_EQ(err, OK);
    EXPECT_EQ(bytes.size(), 7);
    EXPECT_EQ(U(FileAccess::get_file_as_string(S(path))), "caf\xc3\xa9\r\n");

    FileAccessRef f(FileAccess::open(S(path), FileAccess::READ));
    EXPECT_EQ(U(f->get_as_utf8_string(true)), "caf\xc3\xa9\n");

    ReportCatcher catcher;
    EXPECT_EQ(FileAccess::get_file_as_array(S(dir / "missing"), &err).size(), 0);
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    EXPECT_EQ(catcher.count(), 0u) << "a caller that asks for the error gets no report";
    EXPECT_EQ(FileAccess::get_file_as_string(S(dir / "missing")).length(), 0);
    EXPECT_TRUE(catcher.has_message_containing("Can't get file as string from path"));
}

TEST(FileAccess, FilesTooLargeForOneArrayAreAnError) {
    TempDir dir;
    test_os();
    auto path = dir / "sparse.bin";
    // A sparse file: its length is past 2 GiB, its blocks are not on disk.
    ASSERT_EQ(truncate(dir.write("sparse.bin", "").c_str(), (int64_t(1) << 31) + 16), 0);
    ReportCatcher catcher;
    Error err = OK;
    Vector<uint8_t> bytes = FileAccess::get_file_as_array(S(path), &err);
    EXPECT_EQ(bytes.size(), 0);
    EXPECT_EQ(err, ERR_FILE_CANT_READ);
    EXPECT_TRUE(catcher.has_message_containing("File too large"));
    EXPECT_EQ(FileAccess::get_file_as_string(S(path), &err).length(), 0);
    EXPECT_EQ(err, ERR_FILE_CANT_READ);
}

TEST(FileAccess, DigestsMatchTheSystemTools) {
    TempDir dir;
    test_os();
    std::string content;
    for (int i = 0; i < 100000; i++) content += char('a' + i % 26);
    auto path = dir.write("d.bin", content);
    auto tool = [&](const char* name) {
        run_command(std::string(name) + " " + path.string() + " | cut -c1-64 | tr -d ' ' > " +
                    (dir / "sum").string());
        std::string sum = read_file(dir / "sum");
        while (!sum.empty() && (sum.back() == '\n' || sum.back() == '-')) sum.pop_back();
        return sum;
    };
    EXPECT_EQ(U(FileAccess::get_md5(S(path))), tool("md5sum").substr(0, 32));
    EXPECT_EQ(U(FileAccess::get_sha256(S(path))), tool("sha256sum"));
    EXPECT_EQ(U(FileAccess::get_md5(S(dir / "missing"))), "");

    Vector<String> files;
    files.push_back(S(path));
    files.push_back(S(dir / "missing"));
    ReportCatcher catcher;
    EXPECT_EQ(U(FileAccess::get_multiple_md5(files)), tool("md5sum").substr(0, 32));
    EXPECT_TRUE(catcher.has_error("Condition \"!f\" is true. Continuing."));
}

TEST(FileAccess, PathMappingByAccessType) {
    test_os();
    ProjectSettings settings;
    Mapper res;
    res._set_access_type(FileAccess::ACCESS_RESOURCES);
    settings.set_resource_path("/p");
    EXPECT_EQ(U(res.map("res://a/b")), "/p/a/b");
    settings.set_resource_path("");
    EXPECT_EQ(U(res.map("res://a/b")), "a/b");
    EXPECT_EQ(U(res.map("res:\\x")), "res:/x");

    Mapper user;
    user._set_access_type(FileAccess::ACCESS_USERDATA);
    test_os().user_data_dir = "/data";
    EXPECT_EQ(U(user.map("user://save")), "/data/save");
    Mapper fs;
    EXPECT_EQ(U(fs.map("a\\b")), "a/b");
}

TEST(FileAccess, CreateAndOpenErrors) {
    TempDir dir;
    test_os();
    ReportCatcher catcher;
    EXPECT_EQ(FileAccess::create(FileAccess::ACCESS_MAX), nullptr);
    EXPECT_EQ(catcher.count(), 1u);

    struct Case {
        std::string path;
        int mode;
        Error expected;
    } cases[] = {
        {(dir / "missing").string(), FileAccess::READ, ERR_FILE_NOT_FOUND},
        {(dir / "no/dir/file").string(), FileAccess::WRITE, ERR_FILE_NOT_FOUND},
        {dir.path().string(), FileAccess::READ, ERR_FILE_CANT_OPEN},
        {dir.write("x", "1").string(), 4, ERR_INVALID_PARAMETER},
        {(dir / "x").string(), 0, ERR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        Error err = OK;
        EXPECT_EQ(FileAccess::open(String::utf8(c.path.c_str()), c.mode, &err), nullptr) << c.path;
        EXPECT_EQ(err, c.expected) << c.path;
    }
    EXPECT_FALSE(FileAccess::exists(S(dir / "missing")));
    EXPECT_TRUE(FileAccess::exists(S(dir / "x")));
}

TEST(FileAccess, CsvRecordOpenToTheEndIsOneField) {
    TempDir dir;
    // An unclosed quote joins every following line into one record.
    std::string bytes = "\"open";
    for (int i = 0; i < 20000; i++) bytes += "\nx";
    FileAccessRef f(open_bytes(dir, bytes));
    Vector<String> fields = f->get_csv_line(",");
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.get(0).length(), 4 + 20000 * 2);
    EXPECT_TRUE(f->eof_reached());
}
