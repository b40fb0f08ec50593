#pragma once
// Cast files: the game's characters as sprite animations. Each member has a
// script and a list of poses; a pose is a list of steps (the phases of a
// movement) and each step holds one frame per drawn heading.
//
// Every number is little-endian whatever the file's byte order. Cast files
// carry no version check.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/container.h"
#include "game/vk/result.h"

namespace vk {

struct CastFrame {
    int64_t Location = 0; // slot of the frame's sprite
    int64_t Direction = 0;
    int64_t Angle = 0;
    int64_t RefScale = 0; // as stored, 0 included
    int64_t Record = 0;   // offset of the frame record in the pose container
};

struct CastPose {
    std::string Name;     // lower-cased
    int64_t Location = 0; // slot of the pose container
    // Step s holds the frames whose step index is s, in file order; steps no
    // frame names are empty.
    std::vector<std::vector<CastFrame>> Steps;
    std::vector<int64_t> Play; // the order in which the steps are shown, 0-based
    int64_t FrameCount = 0;    // frames as counted, those without a step included
    int64_t Record = 0;        // offset of the pose's entry in the member container
};

struct CastMember {
    std::string Name;          // lower-cased
    int64_t LogicLocation = 0; // slot of the member container
    int64_t ScriptLocation = 0;
    std::vector<CastPose> Poses;
};

struct Cast {
    std::shared_ptr<const vk::File> File;
    Bytes PaletteRaw;
    int64_t MainScriptLocation = 0;
    std::vector<CastMember> Members;
};

// Reads a cast file. A broken file structure gives no cast; otherwise the
// cast comes with the first reading failure, if any.
Result<std::shared_ptr<const Cast>> ReadCast(Bytes data);

} // namespace vk
