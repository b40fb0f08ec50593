#pragma once
// Script containers: a run of 8-byte instructions (opcode, operand) ending
// with opcode 0, and the Pascal strings that text instructions point to.
// DecodeScript turns one container's data into tokens for the parser.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/error.h"

namespace vk {

enum class TokenKind : uint8_t {
    None = 0, // never decoded; the parser's "no token left"
    String = 1,
    Number = 2,
    Name = 3,
    Separator = 4,
    Word = 5,
};

struct Token {
    TokenKind Kind = TokenKind::None;
    // String and name: the text (one code point per stored byte, as UTF-8);
    // word: its text from the opcode table; otherwise empty.
    std::string Text;
    // The instruction's operand, for every kind (the literal for numbers,
    // the text offset for strings and names).
    uint32_t Number = 0;
    // Words only: the opcode.
    uint16_t Opcode = 0;
};

struct DecodedScript {
    std::vector<Token> tokens;
    Error err; // set: no tokens
};

// Decodes one script container. Instructions are little-endian whatever
// the file's byte order. Any failure discards every token.
DecodedScript DecodeScript(const Bytes& data);

} // namespace vk
