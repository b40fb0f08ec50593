// Reads a set file, then every route and every turn the set names.
#include <cstddef>
#include <cstdint>

#include "game/vk/set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [set, err] = vk::ReadSet(vk::Bytes::Borrow({data, size}));
    if (!set) return 0;
    for (const vk::StarPath& path : set->StarPaths)
        (void)vk::ReadStarPath(*set->File, path.Container, set->Version);
    (void)vk::ReadStarPath(*set->File, set->ActorRegister, 1);
    for (const vk::Scene& scene : set->Scenes)
        for (const vk::SceneView& view : scene.Views)
            for (int direction = 0; direction < 2; ++direction) (void)scene.TurnRing(view.ViewID, direction);
    return 0;
}
