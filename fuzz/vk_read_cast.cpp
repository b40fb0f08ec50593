// Reads a cast file.
#include <cstddef>
#include <cstdint>

#include "game/vk/cast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vk::ReadCast(vk::Bytes::Borrow({data, size}));
    return 0;
}
