#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "game/iso9660/index.h"

namespace iso9660 {

namespace {

// An operating-system failure in the usual "op path: reason" form.
vk::Error os_error(const char* op, const std::string& path, int code) {
    std::string reason = std::error_code(code, std::generic_category()).message();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = char(reason[0] - 'A' + 'a');
    return vk::Errorf("%s %s: %s", op, path, reason);
}

class FileReaderAt final : public ReaderAt {
public:
    FileReaderAt(int fd, const std::string& path) : fd_(fd), path_(path) {}

    vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const override {
        size_t done = 0;
        while (done < dst.size()) {
            const ssize_t n = pread(fd_, dst.data() + done, dst.size() - done, off_t(offset + int64_t(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return os_error("read", path_, errno);
            if (n == 0) return vk::Errorf("read %s: unexpected EOF", path_);
            done += size_t(n);
        }
        return {};
    }

private:
    int fd_;
    const std::string& path_;
};

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

} // namespace

vk::Result<FileIndex> Open(const std::string& path) {
    // Non-blocking, so that naming a FIFO or a device cannot stall the open;
    // such a path is refused below before anything is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {{}, os_error("open", path, errno)};
    FileCloser closer(fd);

    struct stat st;
    if (fstat(fd, &st) != 0) return {{}, os_error("stat", path, errno)};
    if (!S_ISREG(st.st_mode)) return {{}, vk::Error::New("ISO must be a regular file")};

    return Index(FileReaderAt(fd, path), int64_t(st.st_size));
}

} // namespace iso9660
