#pragma once
// Decoding the game state out of the binary records of a save.
#include <cstdint>
#include <span>
#include <string>

#include "game/save/types.h"
#include "game/vk/result.h"

namespace save {

// Decodes a binary save (without trailer). Readers of saves use Parse,
// which also reads the trailer.
vk::Result<Game> ParseLegacy(std::span<const uint8_t> data);

// The save-deck value of a set whose records hold no "savedeck" string.
std::string hallDeck(const std::string& lowerSet);

} // namespace save
