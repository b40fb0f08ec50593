#include "game/hdpack/key.h"

#include <array>
#include <mbedtls/sha256.h>

namespace hdpack {

namespace {

constexpr size_t kDigestSize = 32;

std::string hex(const std::array<uint8_t, kDigestSize>& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string out(2 * kDigestSize, '0');
    for (size_t i = 0; i < kDigestSize; ++i) {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 15];
    }
    return out;
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

} // namespace

std::string Key(int64_t width, int64_t height, std::span<const uint8_t> art) {
    uint8_t size[8];
    put_le32(size, uint32_t(uint64_t(width)));
    put_le32(size + 4, uint32_t(uint64_t(height)));
    std::array<uint8_t, kDigestSize> digest;
    mbedtls_sha256_context ctx;
    mbedtls_sha256_init(&ctx);
    mbedtls_sha256_starts_ret(&ctx, 0);
    mbedtls_sha256_update_ret(&ctx, size, sizeof size);
    mbedtls_sha256_update_ret(&ctx, art.data(), art.size());
    mbedtls_sha256_finish_ret(&ctx, digest.data());
    mbedtls_sha256_free(&ctx);
    return hex(digest);
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
    std::array<uint8_t, kDigestSize> digest;
    mbedtls_sha256_ret(bytes.data(), bytes.size(), digest.data(), 0);
    return hex(digest);
}

bool is_digest_text(std::string_view text) {
    if (text.size() != 2 * kDigestSize) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace hdpack
