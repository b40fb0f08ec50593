#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <mbedtls/sha256.h>

#include "game/patches/install.h"
#include "game/patches/reader.h"

namespace patches {

namespace {
// Large enough that the digest, not the calls, sets the pace.
constexpr size_t kHashChunk = 256 * 1024;
} // namespace

std::string HexDigest(const uint8_t (&digest)[32]) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(64, '0');
    for (size_t i = 0; i < 32; ++i) {
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 15];
    }
    return text;
}

vk::Result<std::string> hashFile(const Context& ctx, int fd, int64_t size, const Progress& progress) {
    reader r{&ctx, DescriptorSource(fd), 0, size, "verifying", progress};
    mbedtls_sha256_context sha;
    mbedtls_sha256_init(&sha);
    mbedtls_sha256_starts_ret(&sha, 0);
    std::vector<uint8_t> buffer(kHashChunk);
    vk::Error err;
    for (;;) {
        auto [count, rerr] = r.Read(buffer);
        mbedtls_sha256_update_ret(&sha, buffer.data(), count);
        if (rerr) {
            err = rerr;
            break;
        }
        if (count == 0) break;
    }
    uint8_t digest[32];
    mbedtls_sha256_finish_ret(&sha, digest);
    mbedtls_sha256_free(&sha);
    return {HexDigest(digest), err};
}

vk::Result<std::string> hashFile(const Context& ctx, const std::string& path, int64_t size, const Progress& progress) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {"", PathError("open", path, errno)};
    auto result = hashFile(ctx, fd, size, progress);
    ::close(fd);
    return result;
}

} // namespace patches
