#include "game/capi/runtime_init.h"

#include <malloc.h>

#include <mutex>

#include "game/engine/player.h"
#include "game/vk/opcodes.h"
#include "game/vk/palette_expand.h"

namespace capi {

namespace {

std::once_flag runtimeReady;

// Every frame (0.75 or 3 MiB) and every file answer crosses the C
// interface as a fresh malloc copy, many times a second. Under glibc's
// default sliding thresholds those pages go back to the system at each
// free and are faulted in again for the next copy, which costs several
// times the copy itself; keeping freed heap up to 128 MiB lets them be
// reused. Blocks of 32 MiB and more still get their own mapping.
void keepCopyBuffers() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

void buildRuntimeTables() {
    keepCopyBuffers();
    (void)vk::Opcodes();
    (void)vk::FastestExpandWay();
    (void)engine::targetOffsets();
}

} // namespace

void WaitForRuntime() {
    std::call_once(runtimeReady, buildRuntimeTables);
}

} // namespace capi
