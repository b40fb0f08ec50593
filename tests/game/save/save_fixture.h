#pragma once
// Builds binary saves for the save codec's tests: every container by role,
// with helpers that place the records the decoders look for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/raw.h"

namespace save_test {

using Buffer = std::vector<uint8_t>;

inline void putText(Buffer& b, size_t pos, std::string_view text) {
    b[pos] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) b[pos + 1 + i] = static_cast<uint8_t>(text[i]);
}
inline void putU16(Buffer& b, size_t pos, uint32_t v) {
    b[pos] = static_cast<uint8_t>(v);
    b[pos + 1] = static_cast<uint8_t>(v >> 8);
}
inline void putU32(Buffer& b, size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Track {
    std::string Name;
    int16_t Counts[3] = {0, 0, 0};
    // Records of arrays 1 and 2: volume and sound name.
    std::vector<std::pair<uint16_t, std::string>> Records[3];
};

struct SaveFixture {
    Buffer Title = Buffer(272), Place = Buffer(786), Actors, Casts, Inventory, Shops;
    std::vector<Track> Tracks;
    Buffer Globals = Buffer(28), Pool;
    Buffer Loops = Buffer(1344), Crickets = Buffer(1184), Walks = Buffer(1760);
    std::vector<Buffer> Paths;

    SaveFixture() {
        save::writeField(Title, 0, "Brimsal 1.0", 15);
        save::writeField(Place, 520, "main.stg", 15);
    }

    save::RawFile raw() const {
        save::RawFile r;
        r.Header.assign(1024, 0);
        putU32(r.Header, 0, save::kFormatWord);
        for (size_t i = 0; i < save::kSaveTag.size(); ++i) r.Header[32 + i] = save::kSaveTag[i];
        r.Table.assign(512, 0);
        auto add = [&](const Buffer& b) {
            r.Containers.push_back({static_cast<int32_t>(r.Containers.size()), vk::Bytes::Copy(b), false});
        };
        Buffer descriptors(40 * Tracks.size());
        for (size_t i = 0; i < Tracks.size(); ++i) {
            for (int j = 0; j < 3; ++j) putU16(descriptors, 40 * i + 4 + 2 * j, uint16_t(Tracks[i].Counts[j]));
            putText(descriptors, 40 * i + 22, Tracks[i].Name);
        }
        const Buffer& desc = descriptors;
        for (const Buffer* b : {&Title, &Place, &Actors, &Casts, &Inventory, &Shops, &desc}) add(*b);
        for (const Track& t : Tracks)
            for (int j = 0; j < 3; ++j) {
                Buffer array(104 * t.Records[j].size());
                for (size_t k = 0; k < t.Records[j].size(); ++k) {
                    putU16(array, 104 * k + 4, t.Records[j][k].first);
                    putText(array, 104 * k + 8, t.Records[j][k].second);
                }
                add(array);
            }
        for (const Buffer* b : {&Globals, &Pool, &Loops, &Crickets, &Walks}) add(*b);
        for (const Buffer& p : Paths) add(p);
        return r;
    }

    Buffer bytes() const { return save::WriteRaw(raw()).value; }
};

} // namespace save_test
