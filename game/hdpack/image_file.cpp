#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "game/hdpack/image.h"
#include "game/vk/regular_file.h"

namespace hdpack {

vk::Result<std::vector<uint8_t>> read_image_file(const std::string& path) {
    auto [file, err] = vk::OpenRegularFile(path, "HD image");
    if (err) return {{}, err};
    if (file.size() > int64_t(kMaxImageFileBytes)) return {{}, vk::Error::New("HD image exceeds size limit")};

    // The file may grow after it was opened: read at most one byte past the
    // limit, enough to tell that it is too large.
    std::vector<uint8_t> bytes(size_t(file.size()) + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxImageFileBytes) return {{}, vk::Error::New("HD image exceeds size limit")};
            bytes.resize(std::min(kMaxImageFileBytes + 1, 2 * got));
        }
        const ssize_t n = read(file.fd(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {{}, vk::OSError("read", path, errno)};
        if (n == 0) break;
        got += size_t(n);
    }
    bytes.resize(got);
    return {std::move(bytes), {}};
}

} // namespace hdpack
