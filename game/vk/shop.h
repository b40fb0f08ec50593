#pragma once
// Shop files: the props drawn into the game's pictures. A shop holds prop
// groups; each group (one prop) has a script and a list of states, and each
// state is a list of frames (sprite slots) with a reference scale and a
// heading, and optionally the order in which to play them.
//
// Every number is little-endian whatever the file's byte order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/container.h"
#include "game/vk/result.h"

namespace vk {

struct PropState {
    std::string Identifier;
    int64_t Location = 0; // slot of the state container
    int64_t Record = 0;   // offset of the state's entry in the group container
    // One entry per frame: the frame record's offset in the state container,
    // the sprite slot, the reference scale (0 stored as 96) and the heading
    // in degrees.
    std::vector<int64_t> Records, Frames, RefScales, Degrees;
    std::optional<std::vector<int64_t>> PlayOrder; // 0-based frame indexes
    bool Animated = false;
};

struct PropGroup {
    std::string Name;
    int64_t Location = 0; // slot of the group container
    int64_t ScriptContainerLocation = 0;
    std::vector<PropState> States;
};

struct Shop {
    std::shared_ptr<const vk::File> File;
    std::string RefName;
    int64_t MainScriptLocation = 0;
    Bytes PaletteRaw;
    std::vector<PropGroup> Groups;
};

// Reads a shop file. An unsupported version or a broken file structure gives
// no shop; otherwise the shop comes with the first reading failure, if any.
Result<std::shared_ptr<const Shop>> ReadShop(Bytes data);

} // namespace vk
