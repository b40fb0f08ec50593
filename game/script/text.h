#pragma once
// Text rules shared by the script values, the parser and the interpreter:
// the number forms the scripts read and write, Unicode lower-casing for
// names, and white-space trimming.
#include <cstddef>
#include <string>
#include <string_view>

namespace script {

// A number written the way the scripts show it: "0" for both zeros, "NaN",
// "Infinity", "-Infinity"; the shortest digits that read back to exactly x,
// in plain form when 1e-6 <= |x| < 1e21 and in exponent form ("1e+21",
// "1.5e-7") otherwise.
std::string NumberText(double x);

// The leading number of a text: after trimming white space, an optional
// sign and the longest run of ASCII digits, read as a decimal to the
// nearest float (0 without digits, +-infinity when out of range). Nothing
// after the digits is read: no point, no exponent.
double LeadingNumber(std::string_view text);

// Simple Unicode lower-casing, character by character. Bytes that do not
// form a valid UTF-8 character are kept as they are.
std::string LowerText(std::string_view text);

// The text without leading and trailing Unicode white space.
std::string_view TrimSpace(std::string_view text);

// Decodes one strict UTF-8 character at text[i] and moves i past it. A byte
// that does not start a valid character gives U+FFFD and moves i by one.
char32_t DecodeUTF8(std::string_view text, size_t& i);
// Appends the UTF-8 form of a code point (surrogate halves included, as
// their three-byte form).
void AppendUTF8(std::string& out, char32_t c);

} // namespace script
