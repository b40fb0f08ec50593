#pragma once
// Text helpers of the game runtime: UTF-8 decoding and encoding, Unicode
// simple lower-casing and the game's Mac OS Roman character set.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vk {

// The replacement character every invalid byte decodes to.
inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedRune {
    char32_t rune;
    size_t width; // bytes consumed: 1..4 (0 only when `at` is at or past the end)
};

// Decodes the code point starting at `text[at]`. A byte that does not start
// a valid sequence (a stray continuation byte, an overlong form, a surrogate,
// a value above U+10FFFF, a sequence cut short) gives U+FFFD of width 1, so
// decoding always moves on by one byte past bad input.
DecodedRune DecodeRune(std::string_view text, size_t at);

// Decodes a whole text into code points (invalid bytes become U+FFFD).
std::u32string DecodeUTF8(std::string_view text);

// Appends the UTF-8 form of `rune`; a surrogate or a value above U+10FFFF is
// written as U+FFFD.
void AppendUTF8(std::string& out, char32_t rune);
std::string EncodeUTF8(std::u32string_view runes);

// Each byte taken as the code point of the same value (0x80..0xFF become
// U+0080..U+00FF), encoded as UTF-8: the form the game's stored strings keep
// until they are shown.
std::string BytesToUTF8(std::span<const unsigned char> bytes);

// Unicode simple lower-casing, one code point at a time (no change of
// length in code points); invalid bytes become U+FFFD.
std::string ToLower(std::string_view text);

// Turns the byte-per-code-point form of the game's text into the text the
// game stored: U+0080..U+00FF are replaced by the Mac OS Roman character of
// that byte value; every other code point is kept.
std::string DecodeMacRoman(std::string_view text);

// The Mac OS Roman character of a byte value 0x80..0xFF.
char32_t MacRomanChar(unsigned char byte);

} // namespace vk
