#include "game/vk/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vk {

Error OSError(std::string_view op, const std::string& path, int code) {
    std::string reason = std::error_code(code, std::generic_category()).message();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = char(reason[0] - 'A' + 'a');
    return Errorf("%s %s: %s", std::string(op), path, reason);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Result<RegularFile> OpenRegularFile(const std::string& path, std::string_view what) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {{}, OSError("open", path, errno)};
    RegularFile file(fd, 0); // closed again on every failure below
    struct stat st;
    if (fstat(fd, &st) != 0) return {{}, OSError("stat", path, errno)};
    if (!S_ISREG(st.st_mode)) return {{}, Errorf("%s must be a regular file", std::string(what))};
    // O_NONBLOCK means nothing to a regular file's reads, so it may stay.
    file.size_ = int64_t(st.st_size);
    return {std::move(file), {}};
}

} // namespace vk
