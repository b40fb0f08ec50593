// Blocks of every compression mode from outside: decoding never writes past
// its destination, whatever the block claims.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/io/compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Compression::Mode mode = Compression::Mode(data[0] & 3);
    // Small destinations exercise the short-buffer paths, large ones whole blocks.
    static const int capacities[] = {0, 1, 7, 15, 16, 64, 4096, 65536};
    int capacity = capacities[data[1] & 7];
    std::vector<uint8_t> out(size_t(capacity) + 16, 0xA5);
    int n = Compression::decompress(out.data(), capacity, data + 2, int(size - 2), mode);
    if (n > capacity) __builtin_trap();
    for (size_t i = size_t(capacity); i < out.size(); i++)
        if (out[i] != 0xA5) __builtin_trap();
    return 0;
}
