#pragma once
// Argument texts of the player protocol. A text is one JSON value and
// nothing after it (an empty text is "{}"); decoding it into a record takes
// each key to the field of the same name, or else to the field whose name
// matches it ignoring letter case, drops keys that match no field, and lets
// a later key win over an earlier one for the same field. "null" leaves the
// record at its zero values.
#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/vk/result.h"

namespace capi {

// Argument texts deeper than this are refused before they are parsed:
// no record of the protocol nests past a few levels, and the values they
// carry are written out again recursively.
inline constexpr int kMaxArgumentDepth = 64;

// Parses a JSON text strictly (trailing data, bad UTF-8 and numbers that
// overflow a double are errors); `what` names the text in the message.
vk::Result<nlohmann::json> ParseArguments(std::string_view text, std::string_view what = "arguments");

// The fields of a record found in an argument text, under the fields' own
// names: null for "null", an object otherwise (a value that is not an
// object is an error naming `what`).
vk::Result<nlohmann::json> RecordFields(std::string_view text, std::initializer_list<std::string_view> fields,
                                        std::string_view what);

// An unsigned 64-bit field: a whole number from 0 to 2^64 - 1, exactly.
vk::Error UnsignedField(const nlohmann::json& v, std::string_view key, uint64_t& out);

} // namespace capi
