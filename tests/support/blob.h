#pragma once
// Container data for the asset-format fixtures, written field by field at
// the offsets the formats give. Integers go in the order given (most formats
// keep their fields little-endian whatever the file's order); reals are
// always big-endian. The blob grows to fit every write.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/byte_writer.h"

namespace orvik::test {

class Blob {
public:
    explicit Blob(size_t size = 0, ByteOrder order = ByteOrder::Little) : bytes_(size, '\0'), order_(order) {}

    Blob& u8(size_t at, uint8_t v) { return put(at, v, 1, false); }
    Blob& i16(size_t at, int64_t v) { return put(at, static_cast<uint64_t>(v), 2, order_ == ByteOrder::Big); }
    Blob& i32(size_t at, int64_t v) { return put(at, static_cast<uint64_t>(v), 4, order_ == ByteOrder::Big); }
    Blob& f64(size_t at, double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return put(at, u, 8, true);
    }
    Blob& bytes(size_t at, std::string_view b) {
        grow(at + b.size());
        bytes_.replace(at, b.size(), b);
        return *this;
    }
    // A length byte and the characters.
    Blob& pstr(size_t at, std::string_view s) {
        u8(at, static_cast<uint8_t>(s.size()));
        return bytes(at + 1, s);
    }
    // The version word: bytes 2..5, little-endian in every file.
    Blob& version(int32_t v) { return put(2, static_cast<uint32_t>(v), 4, false); }
    Blob& resize(size_t size) {
        bytes_.resize(size, '\0');
        return *this;
    }

    const std::string& str() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    void grow(size_t end) {
        if (bytes_.size() < end) bytes_.resize(end, '\0');
    }
    Blob& put(size_t at, uint64_t v, int n, bool big) {
        grow(at + n);
        for (int i = 0; i < n; ++i) bytes_[at + i] = static_cast<char>(v >> (8 * (big ? n - 1 - i : i)));
        return *this;
    }

    std::string bytes_;
    ByteOrder order_;
};

// A 2048-byte palette with a recognisable pattern.
inline std::string TestPalette() {
    std::string p(2048, '\0');
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>(i * 7 + 3);
    return p;
}

} // namespace orvik::test
