#pragma once
// The container form of a binary save: reading it into containers,
// checking the plan of the containers, and writing a container file back.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/save/types.h"
#include "game/vk/result.h"

namespace save {

inline constexpr uint32_t kFormatWord = 0x00010000;
inline constexpr std::string_view kSaveTag = "KWQZLPMX";
inline constexpr int64_t kTableEnd = 1536; // end of the header and the container table
inline constexpr int64_t kMaxContainers = 128;

// Reads a save into containers; each container owns a copy of its data.
vk::Result<RawFile> ReadRaw(std::span<const uint8_t> data);

// Checks the numbers and sizes of the containers and names their roles.
vk::Result<Index> SaveIndex(const RawFile& raw);

// Lays the containers out from byte 1536, each on a 64-byte boundary.
vk::Result<std::vector<uint8_t>> WriteRaw(const RawFile& raw);

// The minimal binary save every new save is built on (7552 bytes).
std::vector<uint8_t> NeutralTemplate();

// Writes a short text field: a count byte (at most `maximum`) and the low
// byte of each UTF-16 unit of the text, clipped to the data.
void writeField(std::vector<uint8_t>& data, int64_t pos, std::string_view text, int64_t maximum);

} // namespace save
