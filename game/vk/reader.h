#pragma once
// The bounds-checked byte cursor every reader of the game's files uses.
//
// The first failure latches in `Err`: from then on every read gives zero
// values (0, an empty string, no bytes) and leaves `Pos` alone, so a format
// reader can read a whole record straight through and look at `Err` once.
#include <cstdint>
#include <optional>
#include <string>

#include "game/vk/bytes.h"
#include "game/vk/error.h"

namespace vk {

class Reader {
public:
    Bytes Data;        // the bytes read (views share their owner)
    int64_t Pos = 0;   // position of the next read, from the start of Data
    ByteOrder Order = ByteOrder::Little; // order of U16 and U32
    Error Err;         // the first failure; never changes once set

    Reader() = default;
    explicit Reader(Bytes data, ByteOrder order = ByteOrder::Little) : Data(std::move(data)), Order(order) {}

    // The next n bytes as a view (no copy); Pos advances by n.
    Bytes Take(int64_t n);
    // Consumes n bytes exactly as Take does and drops them.
    void Skip(int64_t n) { (void)take(n); }
    // Moves to p without a check: a later read fails when p lies outside Data.
    void Seek(int64_t p) { if (!Err) Pos = p; }

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // 8 bytes as an IEEE 754 double, big-endian whatever Order is.
    double F64();

    // A length byte L, then a field of `field` bytes (L bytes when no field
    // size is given). The reader always moves past the whole field. Each byte
    // becomes the code point of the same value, encoded as UTF-8.
    std::string PString(std::optional<int64_t> field = std::nullopt);

    // Checks that `count` records of `size` bytes fit between `start` and the
    // end of Data; gives the count, or 0 with Err set. Read every record
    // count of outside data through this before looping over it.
    int64_t table(int64_t count, int64_t start, int64_t size);

    int64_t size() const { return static_cast<int64_t>(Data.size()); }

private:
    // The next n bytes in place, or null with Err latched.
    const uint8_t* take(int64_t n);
    void fail(Error e) { if (!Err) Err = std::move(e); }
};

// The truncation failure of Take, for decoders that keep a cursor of their own.
Error TruncatedError(int64_t pos, int64_t need, int64_t have);

inline uint16_t LoadU16(const uint8_t* p, ByteOrder order) {
    return order == ByteOrder::Little ? static_cast<uint16_t>(p[0] | p[1] << 8)
                                      : static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t LoadU32(const uint8_t* p, ByteOrder order) {
    return order == ByteOrder::Little
               ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
               : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace vk
