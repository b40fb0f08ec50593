#include <cerrno>
#include <unistd.h>

#include "game/iso9660/index.h"
#include "game/vk/regular_file.h"

namespace iso9660 {

namespace {

class FileReaderAt final : public ReaderAt {
public:
    FileReaderAt(int fd, const std::string& path) : fd_(fd), path_(path) {}

    vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const override {
        size_t done = 0;
        while (done < dst.size()) {
            const ssize_t n = pread(fd_, dst.data() + done, dst.size() - done, off_t(offset + int64_t(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return vk::OSError("read", path_, errno);
            if (n == 0) return vk::Errorf("read %s: unexpected EOF", path_);
            done += size_t(n);
        }
        return {};
    }

private:
    int fd_;
    const std::string& path_;
};

} // namespace

vk::Result<FileIndex> Open(const std::string& path) {
    auto [file, err] = vk::OpenRegularFile(path, "ISO");
    if (err) return {{}, err};
    return Index(FileReaderAt(file.fd(), path), file.size());
}

} // namespace iso9660
