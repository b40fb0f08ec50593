#pragma once
// The script variables of a binary save: 32-byte nodes in the globals
// container, found through the tag word that every node carries, with
// string values in the pool container.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/save/bytes_view.h"
#include "game/save/types.h"

namespace save {

struct varSlot {
    std::string Name;
    int64_t ValueSlot = 0; // the type is at ValueSlot + 24, the value at ValueSlot + 26
};

// The node tag: the word seen most often 12 bytes after a plausible name.
std::optional<uint32_t> nodeVtable(const bytesView& globals);
std::vector<varSlot> decodeVarSlots(const bytesView& globals);
std::vector<SavedVar> decodeVars(const bytesView& globals, const bytesView& pool);

} // namespace save
