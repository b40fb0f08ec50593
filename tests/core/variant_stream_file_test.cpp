#include <gtest/gtest.h>

#include <string>

#include "core/os/file_access.h"
#include "core/variant_parser.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::u8;

class VariantStreamFileTest : public orvik::test::VariantTestBase {};

// An open file over bytes in memory; a read past the end returns 0 and
// sets the end flag, as a disk file does.
class MemoryFile : public FileAccess {
    std::string bytes;
    mutable uint64_t pos = 0;
    mutable bool eof = false;

public:
    explicit MemoryFile(std::string p_bytes) : bytes(std::move(p_bytes)) {}
    uint32_t _get_unix_permissions(const String&) override { return 0; }
    Error _set_unix_permissions(const String&, uint32_t) override { return OK; }
    Error _open(const String&, int) override { return OK; }
    uint64_t _get_modified_time(const String&) override { return 0; }
    void close() override {}
    bool is_open() const override { return true; }
    void seek(uint64_t p_position) override { pos = p_position; }
    void seek_end(int64_t) override { pos = bytes.size(); }
    uint64_t get_position() const override { return pos; }
    uint64_t get_len() const override { return bytes.size(); }
    bool eof_reached() const override { return eof; }
    uint8_t get_8() const override {
        if (pos >= bytes.size()) {
            eof = true;
            return 0;
        }
        return uint8_t(bytes[pos++]);
    }
    Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
    void flush() override {}
    void store_8(uint8_t) override {}
    bool file_exists(const String&) override { return true; }
};

TEST_F(VariantStreamFileTest, ReadsUtf8BytesAndLeavesTheFileOpen) {
    MemoryFile file("[ \"\xc3\xa9t\xc3\xa9\", \"\\u20ac\" ]\n[tag k=1]");
    {
        VariantParser::StreamFile stream(&file);
        Variant value;
        String err;
        int line = 1;
        ASSERT_EQ(VariantParser::parse(&stream, value, err, line), OK) << u8(err);
        EXPECT_EQ(u8(String(value)), "[\xc3\xa9t\xc3\xa9, \xe2\x82\xac]");
        VariantParser::Tag tag;
        ASSERT_EQ(VariantParser::parse_tag(&stream, line, err, tag), OK);
        EXPECT_EQ(u8(tag.name), "tag");
        EXPECT_EQ(line, 2);
        EXPECT_EQ(VariantParser::parse(&stream, value, err, line), ERR_FILE_EOF);
        EXPECT_TRUE(stream.is_eof());
    }
    EXPECT_TRUE(file.is_open()); // the stream does not own the file
}

} // namespace
