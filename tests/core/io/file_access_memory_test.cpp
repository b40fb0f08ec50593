#include <gtest/gtest.h>

#include "core/io/file_access_memory.h"
#include "tests/core/report_catcher.h"

using namespace orvik::test;

TEST(FileAccessMemory, ReadsPastTheEndMoveThePositionAndWarn) {
    uint8_t buf[4] = {1, 2, 3, 4};
    FileAccessMemory f;
    ASSERT_EQ(f.open_custom(buf, 4), OK);
    for (int i = 0; i < 4; i++) EXPECT_EQ(f.get_8(), buf[i]);
    EXPECT_FALSE(f.eof_reached());
    EXPECT_EQ(f.get_error(), ERR_FILE_EOF);
    EXPECT_EQ(f.get_8(), 0);
    EXPECT_TRUE(f.eof_reached());
    EXPECT_EQ(f.get_position(), 5u);

    ReportCatcher catcher;
    uint8_t out[10] = {};
    f.seek(2);
    EXPECT_EQ(f.get_buffer(out, 10), 2u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(f.get_position(), 12u);
    EXPECT_EQ(f.get_buffer(out, 10), 0u);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.last().error, "Reading less data than requested");
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);

    f.seek_end(-1);
    EXPECT_EQ(f.get_position(), 3u);
    EXPECT_EQ(f.get_8(), 4);
}

TEST(FileAccessMemory, WritesStayInsideTheCallersBuffer) {
    uint8_t buf[6] = {0, 0, 0, 0, 0, 0xEE};
    FileAccessMemory f;
    f.open_custom(buf, 5);
    f.store_32(0x04030201);
    f.store_8(5);
    ReportCatcher catcher;
    f.store_8(6); // at the end: refused, the position stays
    EXPECT_EQ(f.get_position(), 5u);
    f.seek(3);
    const uint8_t tail[] = {9, 9, 9};
    f.store_buffer(tail, 3);
    EXPECT_EQ(f.get_position(), 6u);
    EXPECT_TRUE(catcher.has_error("Writing less data than requested"));
    const uint8_t want[] = {1, 2, 3, 9, 9, 0xEE};
    EXPECT_EQ(std::memcmp(buf, want, 6), 0);
}

TEST(FileAccessMemory, RegisteredFilesOpenByNameAndKeepTheirChanges) {
    Vector<uint8_t> bytes;
    for (uint8_t b : {'a', 'b', 'c'}) bytes.push_back(b);
    FileAccessMemory::register_file("/mem/one.bin", bytes);
    {
        FileAccessMemory f;
        ASSERT_EQ(f.reopen("/mem/one.bin", FileAccess::READ), OK);
        EXPECT_TRUE(f.file_exists("/mem/one.bin"));
        EXPECT_EQ(f.get_len(), 3u);
        f.store_8('X');
    }
    EXPECT_EQ(bytes[0], 'a'); // the caller's array is not shared with the table's
    {
        FileAccessMemory f;
        ASSERT_EQ(f.reopen("/mem/one.bin", FileAccess::READ), OK);
        EXPECT_EQ(f.get_8(), 'X');
    }

    ReportCatcher catcher;
    FileAccessMemory g;
    EXPECT_EQ(g.reopen("/mem/none.bin", FileAccess::READ), ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(catcher.has_message_containing("Can't find file '/mem/none.bin'."));
    EXPECT_FALSE(g.is_open());
    EXPECT_EQ(g.get_buffer(nullptr, 0), uint64_t(-1));

    FileAccessMemory::cleanup();
    EXPECT_EQ(g.reopen("/mem/one.bin", FileAccess::READ), ERR_FILE_NOT_FOUND);
}
