#pragma once
// Content keys of HD art and the SHA-256 digests they are made of.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hdpack {

// The HD key of a piece of 8-bit art: the lower-case hex SHA-256 digest of
// its width and height (each the low 32 bits, little-endian) followed by
// its bytes, as rendered to RGBA for the HD surface.
std::string Key(int64_t width, int64_t height, std::span<const uint8_t> art);

// Lower-case hex SHA-256 digest of some bytes.
std::string sha256_hex(std::span<const uint8_t> bytes);

// Whether `text` is exactly 64 lower-case hexadecimal digits.
bool is_digest_text(std::string_view text);

} // namespace hdpack
