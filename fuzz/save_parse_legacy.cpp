// Decodes arbitrary bytes as a binary save of the game itself.
#include <cstddef>
#include <cstdint>

#include "game/save/legacy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)save::ParseLegacy({data, size});
    return 0;
}
