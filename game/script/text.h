#pragma once
// The number forms the scripts read and write, and white-space trimming.
// Names are lower-cased with vk::ToLower (Unicode simple lower-casing).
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

// The text without leading and trailing Unicode white space.
std::string_view TrimSpace(std::string_view text);

} // namespace script
