#pragma once
// Builds game scripts for tests from readable text, over the opcode table:
//
//   code greet(who)
//     message("hello " @ who)
//   endcode
//
// Lexing: a word of the opcode table becomes that word; any other
// identifier a name ("$name" forces a name, for names that are also
// words); digits a number literal; "..." a string literal (escapes: a
// backslash keeps the next byte); each line break and ";" a separator; "#N" the raw opcode N
// with operand 0 (for blank words and unknown opcodes). Punctuation and
// operators: ( ) , + - * / & | @ = != > < >= <=.
//
// Uses the opcode table of game_vk: link it into tests that use this.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/vk/script.h"

namespace orvik::test {

// One instruction before layout: texts are placed after the end mark.
struct ScriptInstruction {
    uint16_t opcode = 0;
    uint32_t operand = 0;
    std::string text; // opcodes 3 and 5
};

std::vector<ScriptInstruction> LexScript(std::string_view source);

// The data of a script container: the instructions, the end instruction,
// then every text as a Pascal string, each text operand pointing from its
// instruction to its string.
std::string AssembleScript(std::string_view source);

// The tokens that decoding AssembleScript(source) gives.
std::vector<vk::Token> ScriptTokens(std::string_view source);

} // namespace orvik::test
