#pragma once
// Text as UTF-16 code units, the unit in which the text built-ins count
// characters. Lone surrogate halves survive a round trip through both
// directions, so a text cut inside a surrogate pair can be joined again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

// UTF-8 to UTF-16 units. The three-byte form of a lone surrogate half
// (ED A0..BF 80..BF) becomes that half; any other invalid byte U+FFFD.
std::vector<uint16_t> UTF16Units(std::string_view text);

// How many units UTF16Units gives for the text, without making them.
size_t UTF16Length(std::string_view text);

// UTF-16 units back to UTF-8. A lone surrogate half is written in its
// three-byte form.
std::string StringFromUTF16(const std::vector<uint16_t>& units);

} // namespace script
