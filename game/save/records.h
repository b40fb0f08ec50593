#pragma once
// Decoders of the records of a binary save: props and actors found by a
// grid scan, the fixed scheduler tables, walk paths and the theme sound.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/save/bytes_view.h"
#include "game/save/types.h"

namespace save {

std::optional<SavedProp> propAt(const bytesView& data, int64_t anchor);
std::optional<SavedActor> actorAt(const bytesView& data, int64_t anchor);

// Finds the first position where two records `stride` apart decode, then
// takes records every `stride` bytes until one fails.
template <class Decode>
auto walkGrid(const bytesView& data, int64_t stride, Decode decode) {
    using Record = typename decltype(decode(data, int64_t{0}))::value_type;
    std::vector<Record> records;
    const int64_t end = data.size() - 64;
    int64_t n = 0;
    for (; n < end; ++n)
        if (decode(data, n) && decode(data, n + stride)) break;
    for (; n < end; n += stride) {
        auto record = decode(data, n);
        if (!record) break;
        records.push_back(std::move(*record));
    }
    return records;
}

std::vector<SavedLoop> decodeLoops(const bytesView& data);
std::vector<SavedCricket> decodeCrickets(const bytesView& data);
// `paths` are the containers after the walk table, consumed in order.
std::vector<SavedWalk> decodeWalks(const bytesView& data, const std::vector<bytesView>& paths);
std::optional<std::vector<Waypoint>> decodeWalkPath(const bytesView& data);
std::optional<SavedTheme> decodeTheme(const RawFile& raw, int64_t tracks, int64_t trackCount);

} // namespace save
