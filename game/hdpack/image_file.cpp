#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "game/hdpack/image.h"

namespace hdpack {

namespace {

// An operating-system failure in the usual "op path: reason" form.
vk::Error os_error(const char* op, const std::string& path, int code) {
    std::string reason = std::error_code(code, std::generic_category()).message();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = char(reason[0] - 'A' + 'a');
    return vk::Errorf("%s %s: %s", op, path, reason);
}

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

vk::Result<std::vector<uint8_t>> read_image_file(const std::string& path) {
    // Non-blocking so that a FIFO in the pack cannot stall the open; the
    // status of the opened file decides, so a symlink to a device is caught.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {{}, os_error("open", path, errno)};
    FileCloser closer(fd);

    struct stat st;
    if (fstat(fd, &st) != 0) return {{}, os_error("stat", path, errno)};
    if (!S_ISREG(st.st_mode)) return {{}, vk::Error::New("HD image must be a regular file")};
    if (st.st_size > off_t(kMaxImageFileBytes)) return {{}, vk::Error::New("HD image exceeds size limit")};

    // The file may grow after fstat: read at most one byte past the limit,
    // enough to tell that it is too large.
    std::vector<uint8_t> bytes(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxImageFileBytes) return {{}, vk::Error::New("HD image exceeds size limit")};
            bytes.resize(std::min(kMaxImageFileBytes + 1, 2 * got));
        }
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {{}, os_error("read", path, errno)};
        if (n == 0) break;
        got += size_t(n);
    }
    bytes.resize(got);
    return {std::move(bytes), {}};
}

} // namespace hdpack
