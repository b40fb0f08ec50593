#pragma once
// Stream texture files for tests, made by tests/support/stex_writer.py (see
// its usage text for the arguments and the pixel patterns), apart from the
// engine's reader so the two check each other.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvik::test {

// Writes each file with its writer arguments in one run of the writer;
// false when the writer failed.
bool write_stex_files(const std::vector<std::pair<std::filesystem::path, std::string>>& p_files);

inline bool write_stex(const std::filesystem::path& p_out, const std::string& p_args) {
    return write_stex_files({{p_out, p_args}});
}

// Byte i of a raw body the writer made.
inline uint8_t stex_raw_byte(int64_t p_index) {
    return uint8_t((p_index * 31 + 7) & 255);
}

} // namespace orvik::test
