#include "game/patches/reader.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace patches {

vk::Result<size_t> reader::Read(std::span<uint8_t> buffer) {
    if (ctx != nullptr && ctx->Cancelled()) return {0, Canceled()};
    auto [count, err] = source(buffer);
    n += static_cast<int64_t>(count);
    if (progress) progress(phase, n, total);
    return {count, err};
}

Source DescriptorSource(int fd, int64_t offset) {
    auto pos = std::make_shared<int64_t>(offset);
    return [fd, pos](std::span<uint8_t> buffer) -> vk::Result<size_t> {
        for (;;) {
            const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(*pos));
            if (got >= 0) {
                *pos += got;
                return {static_cast<size_t>(got), {}};
            }
            if (errno != EINTR) return {0, vk::Errorf("read: %s", std::strerror(errno))};
        }
    };
}

vk::Error PathError(std::string_view op, const std::string& path, int errnum) {
    return vk::Errorf("%s %s: %s", op, path, std::strerror(errnum));
}

} // namespace patches
