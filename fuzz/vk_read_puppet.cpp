// Reads a puppet file, then the animation of every line.
#include <cstddef>
#include <cstdint>

#include "game/vk/puppet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [puppet, err] = vk::ReadPuppet(vk::Bytes::Borrow({data, size}));
    if (!puppet) return 0;
    for (const auto& [key, line] : puppet->Dialogue) (void)puppet->AnimLogic(line.AnimLogicLocation);
    return 0;
}
