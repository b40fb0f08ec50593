#pragma once
// Builds resource packs of the engine's own format byte by byte, without
// engine code, so readers are checked against an independent writer.
#include <cstdint>
#include <string>
#include <vector>

namespace orvik::test {

struct PckEntry {
    std::string path;
    std::string data;
    size_t path_padding = 0; // zero bytes counted in the stored path length
};

struct PckOptions {
    uint32_t version = 1;
    uint32_t major = 3;
    uint32_t minor = 5;
    uint32_t patch = 2;
    // Added to every stored offset: a pack inside a larger file at this
    // position, mounted at offset 0, stores positions in the whole file.
    uint64_t base = 0;
};

std::string make_pck(const std::vector<PckEntry>& entries, const PckOptions& options = {});

// A pack followed by the 12-byte trailer (its length, "OVPC"), to append to a file.
std::string pck_with_trailer(const std::string& pck);

} // namespace orvik::test
