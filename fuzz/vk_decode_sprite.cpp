// Decodes one sprite container.
#include <cstddef>
#include <cstdint>

#include "game/vk/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vk::DecodeSprite(vk::Bytes::Borrow({data, size}));
    return 0;
}
