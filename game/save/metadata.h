#pragma once
// The metadata trailer of the saves written here: behind the binary part, a
// marker line, the complete state as a JSON document, its length, a CRC-32
// of everything before the length, and the marker again. Parse is the one
// way to read a save, with or without a trailer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/types.h"
#include "game/vk/result.h"

namespace save {

inline constexpr std::string_view kTrailerMarker = "BRIMSAL-MAC-SAVE\n";
inline constexpr int64_t kMaxDocument = 4194304;
inline constexpr int64_t kMaxEntries = 10000;
inline constexpr int64_t kMaxTextUnits = 65536;

// One script global; in the document the pair [name, value].
struct Global {
    std::string Name;
    nlohmann::json Value; // a number or a string in every sound document
};

// The document of the trailer.
struct Metadata : State {
    int64_t Version = 1;
    std::vector<Global> Globals;
};

// The one failure of every damaged trailer or document.
const vk::Error& ErrDamaged();

// Reads a save: the binary part, then the document when a trailer is there.
vk::Result<Game> Parse(std::span<const uint8_t> data);

// The binary part of a save followed by a new trailer for the document
// (a trailer already present is replaced).
vk::Result<std::vector<uint8_t>> AppendMetadata(std::span<const uint8_t> data, const Metadata& document);

// The binary part of a save and its document, when it has a trailer.
struct splitSave {
    std::span<const uint8_t> Binary;
    std::optional<Metadata> Document;
};
vk::Result<splitSave> split(std::span<const uint8_t> data);

vk::Result<Metadata> decodeMetadata(std::span<const uint8_t> json);
// The compact document in its fixed key order; fails on a number that is not finite.
vk::Result<std::string> encodeMetadata(const Metadata& document);

// A number the way a script engine of the web prints it (for the clock).
std::string numberString(double x);

} // namespace save
