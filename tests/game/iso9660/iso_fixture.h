#pragma once
// Builds small ISO 9660 images sector by sector, so each test can damage
// exactly one field. Layout of the standard image: primary descriptor at
// sector 16, terminator at 17, root directory at 18, DISC1 at 19, file data
// from 20 on.
#include <cstdint>
#include <string>
#include <vector>

#include "game/iso9660/index.h"

namespace isotest {

struct Rec {
    std::string id; // identifier as recorded ("\0" self, "\1" parent)
    uint32_t extent = 0;
    uint32_t size = 0;
    uint8_t flags = 0;
    uint8_t ear = 0;           // extended attribute record length
    uint8_t unit = 0;          // file unit size
    uint8_t gap = 0;           // interleave gap
    int length = -1;           // record length byte; -1 for the natural length
    bool mixed_orders = false; // big-endian copy of the data length differs
};

inline Rec dir(std::string id, uint32_t extent, uint32_t size = 2048) {
    return Rec{std::move(id), extent, size, 0x02};
}
inline Rec file(std::string id, uint32_t extent, uint32_t size) {
    return Rec{std::move(id), extent, size};
}

// A record's bytes: 33 fixed bytes, the identifier, padded to an even length.
std::string record(const Rec& r);

class Image {
public:
    explicit Image(uint32_t blocks = 24);

    std::string bytes;

    void put(int64_t at, const std::string& b);
    void descriptor(int sector, uint8_t type);
    void primary(int sector, uint32_t blocks, const Rec& root);
    // Packs records into the sectors from `sector` on; a record that would
    // cross a sector boundary starts the next sector.
    void directory(uint32_t sector, const std::vector<Rec>& recs);
    // Indexes the image held in memory.
    vk::Error index(iso9660::FileIndex& out) const;
};

// The standard image: README.TXT;1, DATA.;1 and DISC1/FILE.BIN;1.
Image standard_image();

} // namespace isotest
