// Reads arbitrary bytes as a save with or without a metadata trailer, and
// writes a new trailer onto whatever reads back.
#include <cstddef>
#include <cstdint>

#include "game/save/metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [game, err] = save::Parse({data, size});
    if (err) return 0;
    save::Metadata doc;
    static_cast<save::State&>(doc) = game;
    (void)save::AppendMetadata({data, size}, doc);
    return 0;
}
