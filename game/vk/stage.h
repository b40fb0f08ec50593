#pragma once
// Stage files: flat pictures shown outside the 3D sets. A stage holds its
// palette, screen size, main script and its flats; each flat has a script, a
// picture and a container listing its clickable regions, which are read on
// demand by ReadStageRegions.
//
// Stages come in two layouts chosen by the version word: 1, and every other
// value, which is read as version 4. No version is rejected. Every number is
// little-endian whatever the file's byte order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/container.h"
#include "game/vk/frame.h"
#include "game/vk/result.h"

namespace vk {

struct StageFlat {
    int64_t Condition = 0;
    int64_t LocationScript = 0;
    int64_t LocationFrame = 0;
    int64_t LocationClickLogic = 0; // slot of the flat's region container
    int64_t Width = 0, Height = 0;
    std::string Name;
    int64_t Record = 0; // offset of the flat's record in the head container
};

struct StageRegion {
    int64_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    int64_t Script = 0;
    std::string Name;
    int64_t Record = 0; // offset of the region's record in the region container
};

struct Stage {
    std::shared_ptr<const vk::File> File;
    int64_t Version = 4; // 1 or 4
    Bytes PaletteRaw;
    std::string RefName;
    Size Screen;
    int64_t MainScriptLocation = 0;
    std::vector<StageFlat> Flats;
};

// Reads a stage file. A broken file structure gives no stage; otherwise the
// stage comes with the first reading failure, if any.
Result<std::shared_ptr<const Stage>> ReadStage(Bytes data);

// The regions of one flat from its region container (empty data when the
// flat's slot holds none). Never fails: a broken container gives an empty or
// partly zeroed list.
std::vector<StageRegion> ReadStageRegions(const Bytes& data, int64_t version);

} // namespace vk
