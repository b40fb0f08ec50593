// The script file object, called by name as scripts call it: its guard and
// fallbacks, byte order against Python's struct, buffers and positions,
// value framing (a damaged length must not be trusted), text and CSV against
// Python's csv, and the encrypted and compressed opens.

#include <sys/stat.h>

#include <string>

#include "tests/core/bind/bind_test_support.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

class BindFileTest : public BindTestBase {
protected:
    TempDir dir;
    Ref<_File> file = bmake<_File>("_File");

    String path(const char* p_name) const { return S(dir / p_name); }

    // The file's bytes after writing them through a fresh object with p_write.
    template <class F> std::string written(const char* p_name, F p_write, bool p_swap_first = false) {
        Ref<_File> f = bmake<_File>("_File");
        if (p_swap_first) bcall(f.ptr(), "set_endian_swap", true);
        EXPECT_EQ(int(bcall(f.ptr(), "open", path(p_name), int(_File::WRITE))), OK);
        p_write(f.ptr());
        bcall(f.ptr(), "close");
        return read_file(dir / p_name);
    }

    std::string python(const std::string& p_code) {
        dir.write("oracle.py", p_code);
        const auto out = dir / "oracle.out";
        EXPECT_EQ(run_command("python3 " + (dir / "oracle.py").string() + " > " + out.string()), 0);
        return read_file(out);
    }
};

} // namespace

TEST_F(BindFileTest, WithoutAFileEveryMethodFallsBackWithItsMessage) {
    ReportCatcher catcher;
    EXPECT_FALSE(bool(bcall(file.ptr(), "is_open")));
    EXPECT_EQ(int(bcall(file.ptr(), "get_error")), ERR_UNCONFIGURED);
    EXPECT_FALSE(bool(bcall(file.ptr(), "get_endian_swap")));
    EXPECT_EQ(catcher.count(), 0u);

    EXPECT_EQ(int(bcall(file.ptr(), "get_8")), 0);
    EXPECT_EQ(catcher.last().message, "File must be opened before use.");
    EXPECT_EQ(catcher.last().file, "core/bind/core_bind_file.cpp");
    EXPECT_EQ(bcall(file.ptr(), "get_var").get_type(), Variant::NIL);
    EXPECT_EQ(PoolVector<uint8_t>(bcall(file.ptr(), "get_buffer", 4)).size(), 0);
    EXPECT_EQ(U(bcall(file.ptr(), "get_line")), "");
    EXPECT_FALSE(bool(bcall(file.ptr(), "eof_reached")));
    bcall(file.ptr(), "store_8", 1);
    EXPECT_EQ(catcher.count(), 6u);
    bcall(file.ptr(), "flush");
    EXPECT_EQ(catcher.last().message, "File must be opened before flushing.");

    catcher.clear();
    bcall(file.ptr(), "close");
    bcall(file.ptr(), "close");
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(BindFileTest, OpeningAMissingFileClosesTheOneOpenBefore) {
    dir.write("a.txt", "abc");
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("a.txt"), int(_File::READ))), OK);
    EXPECT_EQ(int(bcall(file.ptr(), "open", path("missing"), int(_File::READ))), ERR_FILE_NOT_FOUND);
    EXPECT_FALSE(bool(bcall(file.ptr(), "is_open")));
    EXPECT_EQ(int(bcall(file.ptr(), "open", S(dir.path()), int(_File::READ))), ERR_FILE_CANT_OPEN);
}

TEST_F(BindFileTest, TypedWritesFollowTheEndianFlagAndMatchPythonsStruct) {
    EXPECT_EQ(written("le",
                      [](Object* f) {
                          bcall(f, "store_16", 258);
                          bcall(f, "store_8", 300);
                      }),
              std::string("\x02\x01\x2c", 3));
    EXPECT_EQ(written(
                  "be", [](Object* f) { bcall(f, "store_16", 258); }, true),
              std::string("\x01\x02", 2));
    EXPECT_EQ(written("set_open",
                      [](Object* f) {
                          bcall(f, "store_16", 258);
                          bcall(f, "set_endian_swap", true);
                          bcall(f, "store_16", 258);
                      }),
              std::string("\x02\x01\x01\x02", 4));

    const std::string mine = written("mixed", [](Object* f) {
        bcall(f, "store_32", int64_t(0xDEADBEEF));
        bcall(f, "store_64", int64_t(-2));
        bcall(f, "store_float", 1.5);
        bcall(f, "store_double", -0.1);
        bcall(f, "set_endian_swap", true);
        bcall(f, "store_32", 7);
        bcall(f, "store_double", 3.25);
    });
    EXPECT_EQ(mine, python("import struct,sys\n"
                           "sys.stdout.buffer.write(struct.pack('<IqfdI', 0xDEADBEEF, -2, 1.5, -0.1, 0)[:24]"
                           " + struct.pack('>Id', 7, 3.25))\n"));

    dir.write("ff", std::string(8, '\xff'));
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("ff"), int(_File::READ))), OK);
    EXPECT_EQ(int64_t(bcall(file.ptr(), "get_64")), -1);
}

TEST_F(BindFileTest, ReadsBackWhatPythonsStructWrote) {
    python("import struct\n"
           "open('" +
           (dir / "py.bin").string() +
           "', 'wb').write(struct.pack('<HIfd', 513, 4000000000, 0.25, 1e300)"
           " + struct.pack('>HQ', 513, 2**64 - 3))\n");
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("py.bin"), int(_File::READ))), OK);
    EXPECT_EQ(int(bcall(file.ptr(), "get_16")), 513);
    EXPECT_EQ(int64_t(bcall(file.ptr(), "get_32")), 4000000000);
    EXPECT_EQ(double(bcall(file.ptr(), "get_real")), 0.25);
    EXPECT_EQ(double(bcall(file.ptr(), "get_double")), 1e300);
    file->set_endian_swap(true);
    EXPECT_EQ(int(bcall(file.ptr(), "get_16")), 513);
    EXPECT_EQ(int64_t(bcall(file.ptr(), "get_64")), -3);
}

TEST_F(BindFileTest, SeekAndBuffersKeepToTheBytesThere) {
    dir.write("six", "abcdef");
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("six"), int(_File::READ))), OK);
    ReportCatcher catcher;
    bcall(file.ptr(), "seek", 2);
    bcall(file.ptr(), "seek", -1);
    EXPECT_EQ(catcher.last().message, "Seek position must be a positive integer.");
    EXPECT_EQ(int(bcall(file.ptr(), "get_position")), 2);
    EXPECT_EQ(PoolVector<uint8_t>(bcall(file.ptr(), "get_buffer", 0)).size(), 0);
    EXPECT_EQ(int(bcall(file.ptr(), "get_position")), 2);
    EXPECT_EQ(PoolVector<uint8_t>(bcall(file.ptr(), "get_buffer", -1)).size(), 0);
    EXPECT_EQ(catcher.last().message, "Length of buffer cannot be smaller than 0.");
    EXPECT_EQ(text_of(bcall(file.ptr(), "get_buffer", 10)), "cdef");
    EXPECT_TRUE(bool(bcall(file.ptr(), "eof_reached")));
    EXPECT_EQ(PoolVector<uint8_t>(bcall(file.ptr(), "get_buffer", int64_t(3) << 31)).size(), 0);
    EXPECT_TRUE(catcher.has_message_containing("Can't resize data to 6442450944 elements."));
    bcall(file.ptr(), "seek_end", -2);
    EXPECT_EQ(text_of(bcall(file.ptr(), "get_buffer", 5)), "ef");
    EXPECT_EQ(int(bcall(file.ptr(), "get_len")), 6);
}

TEST_F(BindFileTest, ValuesAreFramedByTheirLength) {
    const std::string bytes = written("var", [](Object* f) {
        bcall(f, "store_var", 1);
        Dictionary d;
        d["k"] = Array();
        bcall(f, "store_var", d);
        bcall(f, "store_buffer", PoolVector<uint8_t>());
    });
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x08\0\0\0\x02\0\0\0\x01\0\0\0", 12));

    ASSERT_EQ(int(bcall(file.ptr(), "open", path("var"), int(_File::READ))), OK);
    EXPECT_EQ(int(bcall(file.ptr(), "get_var")), 1);
    const Dictionary back = bcall(file.ptr(), "get_var");
    EXPECT_EQ(back.size(), 1);
    ReportCatcher catcher;
    EXPECT_EQ(bcall(file.ptr(), "get_var").get_type(), Variant::NIL);
    EXPECT_GE(catcher.count(), 1u);
}

TEST_F(BindFileTest, ADamagedLengthIsAShortReadNotAnAllocation) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"two_gb", std::string("\xf0\xff\xff\x7f", 4) + "tail"},
        {"all_ones", std::string("\xff\xff\xff\xff", 4) + "tail"},
        {"one_past", std::string("\x09\0\0\0\x02\0\0\0\x01\0\0\0", 12)},
        {"no_length", std::string("\x01\x00", 2)},
    };
    for (const Case& c : cases) {
        dir.write(c.name, c.bytes);
        ASSERT_EQ(int(bcall(file.ptr(), "open", path(c.name), int(_File::READ))), OK);
        ReportCatcher catcher;
        EXPECT_EQ(bcall(file.ptr(), "get_var", true).get_type(), Variant::NIL) << c.name;
        EXPECT_GE(catcher.count(), 1u) << c.name;
        EXPECT_FALSE(catcher.mentions("Can't resize")) << c.name;
    }
}

TEST_F(BindFileTest, FullObjectsDecodeOnlyWhenAllowed) {
    Ref<EncodedObjectAsID> obj(memnew(EncodedObjectAsID));
    obj->set_object_id(42);
    written("obj", [&](Object* f) {
        bcall(f, "store_var", Variant(obj), true);
        bcall(f, "store_var", Variant(obj), true);
    });
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("obj"), int(_File::READ))), OK);
    ReportCatcher catcher;
    EXPECT_EQ(bcall(file.ptr(), "get_var").get_type(), Variant::NIL);
    const Variant back = bcall(file.ptr(), "get_var", true);
    EncodedObjectAsID* decoded = Object::cast_to<EncodedObjectAsID>(back.operator Object*());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->get_object_id(), 42u);
}

TEST_F(BindFileTest, WholeTextComesFromTheStartAndLeavesThePosition) {
    dir.write("crlf", "a\r\nb and more");
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("crlf"), int(_File::READ))), OK);
    bcall(file.ptr(), "seek", 5);
    EXPECT_EQ(U(bcall(file.ptr(), "get_as_text")), "a\nb and more");
    EXPECT_EQ(int(bcall(file.ptr(), "get_position")), 5);
    EXPECT_EQ(U(bcall(file.ptr(), "get_as_text", false)), "a\r\nb and more");
}

TEST_F(BindFileTest, CsvAndLinesRoundTripWithPythonsCsv) {
    const std::string mine = written("mine.csv", [](Object* f) {
        PoolVector<String> values;
        values.push_back("a");
        values.push_back("b,c");
        values.push_back("say \"hi\"");
        bcall(f, "store_csv_line", values);
        bcall(f, "store_line", s8("plain \xc3\xa9"));
        bcall(f, "store_pascal_string", s8("p\xc3\xa9"));
        bcall(f, "store_string", "end");
    });
    EXPECT_EQ(mine.substr(0, mine.find('\n') + 1),
              python("import csv,sys\ncsv.writer(sys.stdout, lineterminator='\\n')"
                     ".writerow(['a', 'b,c', 'say \"hi\"'])\n"));

    ASSERT_EQ(int(bcall(file.ptr(), "open", path("mine.csv"), int(_File::READ))), OK);
    const PoolVector<String> back = bcall(file.ptr(), "get_csv_line");
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(U(back[1]), "b,c");
    EXPECT_EQ(U(back[2]), "say \"hi\"");
    EXPECT_EQ(u8(bcall(file.ptr(), "get_line")), "plain \xc3\xa9");
    EXPECT_EQ(u8(bcall(file.ptr(), "get_pascal_string")), "p\xc3\xa9");
    EXPECT_EQ(U(bcall(file.ptr(), "get_line")), "end");
}

TEST_F(BindFileTest, CompressedFilesRecordTheirOwnMode) {
    EXPECT_EQ(int(bcall(file.ptr(), "open_compressed", path("z"), int(_File::READ_WRITE))), ERR_UNAVAILABLE);
    ASSERT_EQ(
        int(bcall(file.ptr(), "open_compressed", path("z"), int(_File::WRITE), int(_File::COMPRESSION_ZSTD))),
        OK);
    bcall(file.ptr(), "store_string", std::string(10000, 'q').c_str());
    dir.write("plain", "x");
    // Opening another file finishes the compressed one first.
    ASSERT_EQ(int(bcall(file.ptr(), "open", path("plain"), int(_File::READ))), OK);
    ASSERT_EQ(int(bcall(file.ptr(), "open_compressed", path("z"), int(_File::READ))), OK);
    EXPECT_EQ(int(bcall(file.ptr(), "get_len")), 10000);
    EXPECT_EQ(U(bcall(file.ptr(), "get_as_text")), std::string(10000, 'q'));
    EXPECT_EQ(int(bcall(file.ptr(), "open_compressed", path("plain"), int(_File::READ))),
              ERR_FILE_UNRECOGNIZED);
    EXPECT_FALSE(bool(bcall(file.ptr(), "is_open")));
}

TEST_F(BindFileTest, EncryptedFilesNeedTheirKey) {
    PoolVector<uint8_t> key;
    for (int i = 0; i < 32; i++) key.push_back(uint8_t(i * 7));
    {
        Ref<_File> w = bmake<_File>("_File");
        ASSERT_EQ(int(bcall(w.ptr(), "open_encrypted", path("enc"), int(_File::WRITE), key)), OK);
        bcall(w.ptr(), "store_line", "secret");
        // Letting go of the last reference writes the file as close would.
    }
    ASSERT_EQ(int(bcall(file.ptr(), "open_encrypted", path("enc"), int(_File::READ), key)), OK);
    EXPECT_EQ(U(bcall(file.ptr(), "get_line")), "secret");

    PoolVector<uint8_t> short_key;
    for (int i = 0; i < 16; i++) short_key.push_back(1);
    ReportCatcher catcher;
    EXPECT_EQ(int(bcall(file.ptr(), "open_encrypted", path("enc"), int(_File::READ), short_key)),
              ERR_INVALID_PARAMETER);
    EXPECT_FALSE(bool(bcall(file.ptr(), "is_open")));

    ASSERT_EQ(int(bcall(file.ptr(), "open_encrypted_with_pass", path("pw"), int(_File::WRITE), "right")), OK);
    bcall(file.ptr(), "store_8", 9);
    bcall(file.ptr(), "close");
    EXPECT_EQ(int(bcall(file.ptr(), "open_encrypted_with_pass", path("pw"), int(_File::READ), "wrong")),
              ERR_FILE_CORRUPT);
    ASSERT_EQ(int(bcall(file.ptr(), "open_encrypted_with_pass", path("pw"), int(_File::READ), "right")), OK);
    EXPECT_EQ(int(bcall(file.ptr(), "get_8")), 9);
}

TEST_F(BindFileTest, PathQueriesNeedNoOpenFile) {
    const auto p = dir.write("q.txt", "digest me\n");
    EXPECT_TRUE(bool(bcall(file.ptr(), "file_exists", S(p))));
    EXPECT_FALSE(bool(bcall(file.ptr(), "file_exists", path("nope"))));
    const std::string md5 = python("import hashlib\nprint(hashlib.md5(b'digest me\\n').hexdigest(), end='')");
    const std::string sha =
        python("import hashlib\nprint(hashlib.sha256(b'digest me\\n').hexdigest(), end='')");
    EXPECT_EQ(U(bcall(file.ptr(), "get_md5", S(p))), md5);
    EXPECT_EQ(U(bcall(file.ptr(), "get_sha256", S(p))), sha);
    EXPECT_EQ(U(bcall(file.ptr(), "get_md5", path("nope"))), "");
    struct stat st = {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(int64_t(bcall(file.ptr(), "get_modified_time", S(p))), int64_t(st.st_mtime));
}

TEST_F(BindFileTest, BindingsReportEnumsAndDefaults) {
    MethodBind* compressed = ClassDB::get_method("_File", "open_compressed");
    ASSERT_NE(compressed, nullptr);
    const PropertyInfo mode = compressed->get_argument_info(2);
    EXPECT_EQ(mode.type, Variant::INT);
    EXPECT_EQ(U(mode.class_name), "_File.CompressionMode");
    EXPECT_EQ(mode.usage, 262151u);
    EXPECT_EQ(U(compressed->get_return_info().class_name), "Error");
    EXPECT_EQ(int(compressed->get_default_arguments()[0]), 0);
    const PropertyInfo len = ClassDB::get_method("_File", "get_len")->get_return_info();
    EXPECT_EQ(len.type, Variant::INT);
    EXPECT_EQ(len.usage, 7u);
    EXPECT_EQ(int(ClassDB::get_integer_constant("_File", "WRITE_READ")), 7);
}
