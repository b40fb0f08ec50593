#pragma once
// Builds binary fixtures field by field in either byte order.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvik::test {

enum class ByteOrder { Little, Big };

class ByteWriter {
public:
    explicit ByteWriter(ByteOrder order = ByteOrder::Little) : order_(order) {}

    ByteWriter& u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); return *this; }
    ByteWriter& u16(uint16_t v) { return put(v, 2); }
    ByteWriter& u32(uint32_t v) { return put(v, 4); }
    ByteWriter& u64(uint64_t v) { return put(v, 8); }
    ByteWriter& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    ByteWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    ByteWriter& f32(float v) { uint32_t u; std::memcpy(&u, &v, 4); return u32(u); }
    ByteWriter& f64(double v) { uint64_t u; std::memcpy(&u, &v, 8); return u64(u); }
    ByteWriter& bytes(std::string_view b) { bytes_.append(b); return *this; }
    ByteWriter& zeros(size_t n) { bytes_.append(n, '\0'); return *this; }
    // Pads with zero bytes up to a multiple of `alignment`.
    ByteWriter& align(size_t alignment) {
        while (bytes_.size() % alignment) bytes_.push_back('\0');
        return *this;
    }
    // Overwrites a 32-bit field written earlier (offsets patched after the fact).
    ByteWriter& patch_u32(size_t at, uint32_t v);

    size_t size() const { return bytes_.size(); }
    ByteOrder order() const { return order_; }
    const std::string& str() const { return bytes_; }

private:
    ByteWriter& put(uint64_t v, int n);

    ByteOrder order_;
    std::string bytes_;
};

} // namespace orvik::test
