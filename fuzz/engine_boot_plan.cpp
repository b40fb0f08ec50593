// Boot files come from the game's disc: reading the boot plan must end
// cleanly on any bytes, call cycles and deep call chains included.
#include <cstddef>
#include <cstdint>

#include "game/engine/boot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)engine::ReadBootPlan(vk::Bytes::Borrow({data, size}));
    return 0;
}
