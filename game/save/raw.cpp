#include "game/save/raw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/save/bytes_view.h"
#include "game/vk/text.h"

namespace save {

namespace {

constexpr int64_t kMaxSaveBytes = 0x40000000; // 1 GiB

void rawPutU32(std::vector<uint8_t>& out, size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[pos + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

vk::Result<RawFile> ReadRaw(std::span<const uint8_t> data) {
    const bytesView view(data);
    const int64_t length = view.size();
    if (length < kTableEnd || view.u32(0) != kFormatWord ||
        std::memcmp(view.at(32), kSaveTag.data(), kSaveTag.size()) != 0)
        return {{}, vk::Errorf("not a Brimsal save file")};
    const uint32_t count = view.u32(20);
    if (count > kMaxContainers) return {{}, vk::Errorf("invalid save container count %d", count)};

    RawFile raw;
    raw.Header.assign(data.begin(), data.begin() + 1024);
    raw.Table.assign(data.begin() + 1024, data.begin() + kTableEnd);
    const vk::Bytes whole = vk::Bytes::Borrow(data);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t offset = view.u32(1024 + 4 * i);
        if (offset <= 1024) {
            raw.Containers.push_back({static_cast<int32_t>(i), vk::Bytes(), true});
            continue;
        }
        if (offset > length - 8) return {{}, vk::Errorf("save container %d is outside the file", i)};
        auto [container, err] = vk::ReadContainer(whole, offset);
        if (err) return {{}, err};
        container.Data = vk::Bytes::Copy(container.Data.span());
        raw.Containers.push_back(std::move(container));
    }
    return {std::move(raw), {}};
}

vk::Result<Index> SaveIndex(const RawFile& raw) {
    const int64_t count = static_cast<int64_t>(raw.Containers.size());
    if (count < 12) return {{}, vk::Errorf("save has %d containers; at least 12 are required", count)};
    auto length = [&](int64_t i) { return static_cast<int64_t>(raw.Containers[static_cast<size_t>(i)].Data.size()); };
    if (length(6) % 40 != 0) return {{}, vk::Errorf("save track descriptors are truncated")};
    const int64_t tracks = length(6) / 40;
    if (count < 3 * tracks + 12) return {{}, vk::Errorf("save is missing track containers")};
    const bytesView descriptors(raw.Containers[6].Data.span());
    for (int64_t i = 0; i < tracks; ++i)
        for (int64_t j = 0; j < 3; ++j)
            if (int64_t(descriptors.i16(40 * i + 4 + 2 * j)) * 104 != length(7 + 3 * i + j))
                return {{}, vk::Errorf("save track %d array %d has an invalid size", i, j)};
    const int64_t tables[3] = {1344, 1184, 1760};
    for (int64_t k = 0; k < 3; ++k)
        if (length(3 * tracks + 9 + k) != tables[k]) return {{}, vk::Errorf("invalid save scheduler table %d", k)};

    Index index;
    index.Actors = 2;
    index.Casts = 3;
    index.Inventory = 4;
    index.Shops = 5;
    index.Tracks = 6;
    index.TrackCount = tracks;
    index.Globals = 3 * tracks + 7;
    index.Pool = 3 * tracks + 8;
    index.Loops = 3 * tracks + 9;
    index.Crickets = 3 * tracks + 10;
    index.Walks = 3 * tracks + 11;
    return {index, {}};
}

vk::Result<std::vector<uint8_t>> WriteRaw(const RawFile& raw) {
    if (static_cast<int64_t>(raw.Containers.size()) > kMaxContainers)
        return {{}, vk::Errorf("invalid save container table")};
    std::vector<int64_t> offsets;
    int64_t next = kTableEnd;
    for (const vk::Container& c : raw.Containers) {
        const int64_t d = static_cast<int64_t>(c.Data.size());
        if (d > kMaxSaveBytes || next + d + 71 > kMaxSaveBytes) return {{}, vk::Errorf("save is too large")};
        offsets.push_back(next);
        next = (next + d + 71) / 64 * 64;
    }
    std::vector<uint8_t> out(static_cast<size_t>(next), 0);
    std::copy_n(raw.Header.begin(), std::min<size_t>(raw.Header.size(), 1024), out.begin());
    std::copy_n(raw.Table.begin(), std::min<size_t>(raw.Table.size(), 512), out.begin() + 1024);
    rawPutU32(out, 4, static_cast<uint32_t>(next));
    rawPutU32(out, 20, static_cast<uint32_t>(raw.Containers.size()));
    for (size_t i = 0; i < raw.Containers.size(); ++i) {
        const vk::Container& c = raw.Containers[i];
        const size_t at = static_cast<size_t>(offsets[i]);
        rawPutU32(out, 1024 + 4 * i, static_cast<uint32_t>(at));
        rawPutU32(out, at, static_cast<uint32_t>(c.ID));
        rawPutU32(out, at + 4, static_cast<uint32_t>(c.Data.size()));
        std::copy(c.Data.begin(), c.Data.end(), out.begin() + static_cast<ptrdiff_t>(at + 8));
    }
    return {std::move(out), {}};
}

void writeField(std::vector<uint8_t>& data, int64_t pos, std::string_view text, int64_t maximum) {
    const int64_t size = static_cast<int64_t>(data.size());
    if (pos < 0 || pos >= size) return;
    std::u16string units;
    for (char32_t rune : vk::DecodeUTF8(text)) {
        if (rune > 0xFFFF) {
            rune -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (rune >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (rune & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(rune));
        }
    }
    const int64_t count = std::min<int64_t>(maximum, static_cast<int64_t>(units.size()));
    data[static_cast<size_t>(pos)] = static_cast<uint8_t>(count);
    for (int64_t i = 0; i < count && pos + 1 + i < size; ++i)
        data[static_cast<size_t>(pos + 1 + i)] = static_cast<uint8_t>(units[static_cast<size_t>(i)] & 0xFF);
}

std::vector<uint8_t> NeutralTemplate() {
    RawFile raw;
    raw.Header.assign(1024, 0);
    raw.Header[2] = 1; // the format word 0x00010000, little-endian
    std::copy(kSaveTag.begin(), kSaveTag.end(), raw.Header.begin() + 32);
    raw.Table.assign(512, 0);
    const size_t lengths[12] = {272, 786, 0, 0, 0, 0, 0, 28, 0, 1344, 1184, 1760};
    for (int32_t i = 0; i < 12; ++i) {
        std::vector<uint8_t> data(lengths[i], 0);
        if (i == 0) writeField(data, 0, "Brimsal 1.0", 15);
        if (i == 1) writeField(data, 520, "main.stg", 15);
        raw.Containers.push_back({i, vk::Bytes::Own(std::move(data)), false});
    }
    auto [bytes, err] = WriteRaw(raw);
    if (err) std::abort(); // fixed input: a failure here is a defect of the program
    return std::move(bytes);
}

} // namespace save
