#pragma once
// Words and characters of a script text, as the text built-ins address
// them: a word is a field between separators (empty fields count), a
// character one UTF-16 unit. Positions count from 1.
#include <string>
#include <string_view>

#include "game/script/value.h"
#include "game/vk/result.h"

namespace engine {

// The largest word position putword pads up to: more fields than this
// would be no game text.
inline constexpr double kMaxWordPosition = 1048577;
// No text that putword makes may pass this size, however few its fields.
inline constexpr size_t kMaxPutWordBytes = size_t{64} << 20;

// With a separator: word p (0 counts as 1), or the empty text when there
// is no such field. Without: the UTF-16 unit at p, the empty text outside
// 1..length, and the number 0 for a position with a fraction.
script::Value FindWord(std::string_view text, std::string_view sep, double p);

// With a separator: the text with field max(1, p) replaced by the word,
// padding with empty fields first (a position with a fraction only pads).
// Without: the word inserted in front of unit p, or appended at p =
// length + 1; the empty text for other positions. Fails with "putword:
// output exceeds string limit" for a word position beyond the limit or a
// result larger than kMaxPutWordBytes.
vk::Result<std::string> PutWord(std::string_view text, std::string_view sep, double p, std::string_view word);

} // namespace engine
