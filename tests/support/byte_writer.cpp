#include "tests/support/byte_writer.h"

namespace orvik::test {

ByteWriter& ByteWriter::put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
        int shift = order_ == ByteOrder::Little ? 8 * i : 8 * (n - 1 - i);
        bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    return *this;
}

ByteWriter& ByteWriter::patch_u32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        int shift = order_ == ByteOrder::Little ? 8 * i : 8 * (3 - i);
        bytes_[at + i] = static_cast<char>((v >> shift) & 0xFF);
    }
    return *this;
}

} // namespace orvik::test
