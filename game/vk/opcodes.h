#pragma once
// The words of the game's script language. Scripts are stored compiled:
// keywords, punctuation, operators and the names of the built-in commands,
// properties and functions are opcodes, and this table gives each its
// text. It is built once, before any script is decoded, and only read
// afterwards.
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vk {

// Opcodes that are not words: they carry a literal or a name.
inline constexpr uint16_t kOpEnd = 0;
inline constexpr uint16_t kOpBlank = 1; // the blank word " "; the parser drops it
inline constexpr uint16_t kOpString = 3;
inline constexpr uint16_t kOpNumber = 4;
inline constexpr uint16_t kOpName = 5;
inline constexpr uint16_t kOpSeparator = 6;

// Operator words have opcodes from 8000 to 8999.
inline constexpr bool IsOperatorOpcode(uint16_t op) {
    return op >= 8000 && op <= 8999;
}

// The opcode table: 351 words, each lower case.
const std::unordered_map<uint16_t, std::string_view>& Opcodes();

// The word of an opcode, or empty when the opcode is no word.
std::string_view OpcodeWord(uint16_t op);

} // namespace vk
