#pragma once

// Engine text as UTF-8 std::string, so test expectations read plainly and
// failures print.

#include <filesystem>
#include <string>

#include "core/ustring.h"

namespace orvik::test {

inline std::string u8(const String& p_text) {
    CharString cs = p_text.utf8();
    return std::string(cs.get_data(), size_t(cs.length()));
}

inline String s8(const std::string& p_utf8) {
    return String::utf8(p_utf8.data(), int(p_utf8.size()));
}

// Short forms the file and OS tests use: the text up to its first NUL, and a
// file system path as engine text.
inline std::string U(const String& p_text) {
    return std::string(p_text.utf8().get_data());
}

inline String S(const std::filesystem::path& p_path) {
    return String::utf8(p_path.string().c_str());
}

} // namespace orvik::test
