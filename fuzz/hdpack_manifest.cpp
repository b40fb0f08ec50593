// Parses arbitrary bytes as an HD pack manifest.
#include <cstddef>
#include <cstdint>

#include "game/hdpack/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)hdpack::Parse({data, size});
    return 0;
}
