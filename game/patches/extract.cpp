#include "game/patches/extract.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <mbedtls/sha256.h>

#include "game/patches/install.h"
#include "game/patches/reader.h"

namespace patches {

namespace {

// One buffer of this size is all the memory an entry of any size takes.
constexpr size_t kExtractChunk = 256 * 1024;

vk::Error zipFailure(zip_error_t* error) {
    return vk::Error::New(zip_error_strerror(error));
}

bool extractWriteAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

} // namespace

vk::Error extract(const Context& ctx, zip_t* archive, zip_uint64_t index, const std::string& name,
                  const std::string& dest, int64_t size, const std::string& sha256) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) return zipFailure(zip_get_error(archive));
    const int fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int e = errno;
        zip_fclose(entry);
        return PathError("open", dest, e);
    }
    int64_t left = size + 1;
    Source source = [entry, &left](std::span<uint8_t> buffer) -> vk::Result<size_t> {
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
        if (want == 0) return {0, {}};
        const zip_int64_t got = zip_fread(entry, buffer.data(), want);
        if (got < 0) return {0, zipFailure(zip_file_get_error(entry))};
        left -= got;
        return {static_cast<size_t>(got), {}};
    };
    reader r{&ctx, std::move(source), 0, size, "", nullptr};
    mbedtls_sha256_context sha;
    mbedtls_sha256_init(&sha);
    mbedtls_sha256_starts_ret(&sha, 0);
    std::vector<uint8_t> buffer(kExtractChunk);
    vk::Error err;
    for (;;) {
        auto [count, rerr] = r.Read(buffer);
        if (count > 0) {
            mbedtls_sha256_update_ret(&sha, buffer.data(), count);
            if (!extractWriteAll(fd, buffer.data(), count)) {
                err = PathError("write", dest, errno);
                break;
            }
        }
        if (rerr) {
            err = rerr;
            break;
        }
        if (count == 0) break;
    }
    uint8_t digest[32];
    mbedtls_sha256_finish_ret(&sha, digest);
    mbedtls_sha256_free(&sha);
    zip_fclose(entry);
    const int rc = ::close(fd);
    if (err) return err;
    if (rc != 0) return PathError("close", dest, errno);
    if (r.n != size || HexDigest(digest) != sha256) return vk::Errorf("patch file checksum mismatch: %s", name);
    return {};
}

} // namespace patches
