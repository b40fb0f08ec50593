// Reads a stage file, then the regions of every flat in both layouts.
#include <cstddef>
#include <cstdint>

#include "game/vk/stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [stage, err] = vk::ReadStage(vk::Bytes::Borrow({data, size}));
    if (!stage) return 0;
    for (const vk::StageFlat& flat : stage->Flats) {
        const vk::Container* c = stage->File->slot(flat.LocationClickLogic);
        const vk::Bytes regions = c && !c->Gap ? c->Data : vk::Bytes();
        (void)vk::ReadStageRegions(regions, stage->Version);
        (void)vk::ReadStageRegions(regions, stage->Version == 1 ? 4 : 1);
    }
    return 0;
}
