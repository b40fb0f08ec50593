// Reads a shop file.
#include <cstddef>
#include <cstdint>

#include "game/vk/shop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vk::ReadShop(vk::Bytes::Borrow({data, size}));
    return 0;
}
