// Deflate and gzip streams of unknown size from outside: the output never
// exceeds the maximum and a failure leaves it empty.

#include <cstddef>
#include <cstdint>

#include "core/io/compression.h"

// Enough for several growth steps without letting a bomb run for long.
static constexpr int DYNAMIC_FUZZ_MAX = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(4096);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    Compression::Mode mode = (data[0] & 1) ? Compression::MODE_GZIP : Compression::MODE_DEFLATE;
    int max = (data[0] & 2) ? DYNAMIC_FUZZ_MAX : 300;
    PoolVector<uint8_t> out;
    int ret = Compression::decompress_dynamic(&out, max, data + 1, int(size - 1), mode);
    if (out.size() > max) __builtin_trap();
    if (ret != 0 && out.size() != 0) __builtin_trap();
    return 0;
}
