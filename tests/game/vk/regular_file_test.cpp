#include "game/vk/regular_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

using orvik::test::TempDir;

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(RegularFile, OpensOnlyRegularFilesAndClosesWithItsOwner) {
    TempDir tmp;
    const std::string path = tmp.write("disc.iso", "twelve bytes").string();
    int fd = -1;
    {
        auto [file, err] = vk::OpenRegularFile(path, "ISO");
        ASSERT_FALSE(err) << err.message();
        EXPECT_EQ(file.size(), 12);
        fd = file.fd();
        EXPECT_TRUE(IsOpen(fd));
        vk::RegularFile moved = std::move(file);
        EXPECT_EQ(moved.fd(), fd);
        EXPECT_EQ(file.fd(), -1);
    }
    EXPECT_FALSE(IsOpen(fd));

    const std::string fifo = (tmp / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (tmp / "zero.iso").string();
    std::filesystem::create_symlink("/dev/zero", link);
    const std::string missing = (tmp / "missing.iso").string();
    const struct {
        std::string path, want;
    } refused[] = {
        {fifo, "HD image must be a regular file"}, // a plain open would block
        {tmp.path().string(), "HD image must be a regular file"},
        {link, "HD image must be a regular file"}, // judged by what the link reaches
        {missing, "open " + missing + ": no such file or directory"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(vk::error_text(vk::OpenRegularFile(c.path, "HD image").err), c.want) << c.path;
    }
}

} // namespace
