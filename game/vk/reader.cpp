#include "game/vk/reader.h"

#include <bit>
#include <cstring>

#include "game/vk/text.h"

namespace vk {

Error TruncatedError(int64_t pos, int64_t need, int64_t have) {
    return Errorf("truncated VelkoFactory data at %d: need %d bytes, have %d", pos, need, have);
}

const uint8_t* Reader::take(int64_t n) {
    if (Err) return nullptr;
    const int64_t len = size();
    if (n < 0 || Pos < 0 || Pos > len || n > len - Pos) {
        // The message names the whole data's length, not what is left.
        Err = TruncatedError(Pos, n, len);
        return nullptr;
    }
    const uint8_t* p = Data.data() + Pos;
    Pos += n;
    return p;
}

Bytes Reader::Take(int64_t n) {
    const int64_t at = Pos;
    if (!take(n)) return {};
    return Data.sub(static_cast<size_t>(at), static_cast<size_t>(n));
}

uint8_t Reader::U8() {
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
}

uint16_t Reader::U16() {
    const uint8_t* p = take(2);
    return p ? LoadU16(p, Order) : 0;
}

uint32_t Reader::U32() {
    const uint8_t* p = take(4);
    return p ? LoadU32(p, Order) : 0;
}

double Reader::F64() {
    const uint8_t* p = take(8);
    if (!p) return 0;
    uint64_t bits = uint64_t(LoadU32(p, ByteOrder::Big)) << 32 | LoadU32(p + 4, ByteOrder::Big);
    return std::bit_cast<double>(bits);
}

std::string Reader::PString(std::optional<int64_t> field) {
    const uint8_t* lp = take(1);
    const int64_t length = lp ? lp[0] : 0;
    const int64_t width = field.value_or(length);
    const uint8_t* text = take(width);
    if (!text || length > width) {
        fail(Errorf("Pascal string length %d exceeds field %d", length, width));
        return {};
    }
    return BytesToUTF8({text, static_cast<size_t>(length)});
}

int64_t Reader::table(int64_t count, int64_t start, int64_t size) {
    if (Err) return 0;
    const int64_t len = this->size();
    if (count >= 0 && start >= 0 && start <= len && size > 0 && (len - start) / size >= count) return count;
    Err = Errorf("invalid asset table: %d records of %d bytes at %d in %d bytes", count, size, start, len);
    return 0;
}

} // namespace vk
