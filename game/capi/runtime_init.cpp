#include "game/capi/runtime_init.h"

#include <mutex>

#include "game/engine/player.h"
#include "game/vk/opcodes.h"
#include "game/vk/palette_expand.h"

namespace capi {

namespace {

std::once_flag runtimeReady;

void buildRuntimeTables() {
    (void)vk::Opcodes();
    (void)vk::FastestExpandWay();
    (void)engine::targetOffsets();
}

} // namespace

void WaitForRuntime() {
    std::call_once(runtimeReady, buildRuntimeTables);
}

} // namespace capi
