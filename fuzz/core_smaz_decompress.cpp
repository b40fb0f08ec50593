// smaz streams from translation resources: the decoder must stay inside its
// input and its output whatever the records say, and what it reports written
// must never exceed the room it was given.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/smaz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    // The first byte picks the room, so short and long outputs both run.
    const int capacity = int(data[0]) * 4;
    std::vector<uint8_t> out(size_t(capacity) + 1);
    const int written = smaz_decompress(data + 1, int(size - 1), out.data(), capacity);
    if (written > capacity + 1 || written < SMAZ_TRUNCATED) __builtin_trap();
    return 0;
}
