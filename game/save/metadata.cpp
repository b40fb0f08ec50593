#include "game/save/metadata.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "game/save/bytes_view.h"
#include "game/save/legacy.h"

namespace save {

namespace {

bool markerAt(std::span<const uint8_t> data, int64_t pos) {
    const int64_t size = static_cast<int64_t>(data.size());
    const int64_t width = static_cast<int64_t>(kTrailerMarker.size());
    return pos >= 0 && pos <= size - width && std::memcmp(data.data() + pos, kTrailerMarker.data(), width) == 0;
}

uint32_t crcOf(std::span<const uint8_t> data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths of 32 bits: feed it in chunks so no length is ever cut.
    for (size_t at = 0; at < data.size();) {
        const size_t chunk = std::min<size_t>(data.size() - at, 1u << 30);
        crc = crc32(crc, data.data() + at, static_cast<uInt>(chunk));
        at += chunk;
    }
    return static_cast<uint32_t>(crc);
}

void trailerPutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

const vk::Error& ErrDamaged() {
    static const vk::Error damaged = vk::Error::New(
        "This restored save is incomplete or damaged. Your current game has not been replaced.");
    return damaged;
}

vk::Result<splitSave> split(std::span<const uint8_t> data) {
    const int64_t length = static_cast<int64_t>(data.size());
    if (length < 8) return {{data, std::nullopt}, {}};
    const bytesView view(data);
    const int64_t marker = static_cast<int64_t>(kTrailerMarker.size());
    const int64_t L = view.u32(4);
    const bool atL = markerAt(data, L);
    const bool atEnd = markerAt(data, length - marker);
    if (L >= 1536 && L < length && length - L < marker &&
        std::memcmp(data.data() + L, kTrailerMarker.data(), static_cast<size_t>(length - L)) == 0)
        return {{}, ErrDamaged()};
    if (!atL && !atEnd) return {{data, std::nullopt}, {}};
    if (atL != atEnd) return {{}, ErrDamaged()};
    if (L < 1536 || length > L + kMaxDocument + 42 || L + 17 > length - 25) return {{}, ErrDamaged()};
    const int64_t n = view.u32(length - 25);
    if (n > kMaxDocument || length != L + n + 42) return {{}, ErrDamaged()};
    if (crcOf(data.first(static_cast<size_t>(length - 25))) != view.u32(length - 21)) return {{}, ErrDamaged()};
    auto [document, err] = decodeMetadata(data.subspan(static_cast<size_t>(L + 17), static_cast<size_t>(n)));
    if (err) return {{}, err};
    return {{data.first(static_cast<size_t>(L)), std::move(document)}, {}};
}

vk::Result<std::vector<uint8_t>> AppendMetadata(std::span<const uint8_t> data, const Metadata& document) {
    auto [parts, splitErr] = split(data);
    if (splitErr) return {{}, splitErr};
    if (auto legacy = ParseLegacy(parts.Binary); legacy.err) return {{}, legacy.err};
    auto [json, encodeErr] = encodeMetadata(document);
    if (encodeErr) return {{}, encodeErr};
    const std::span<const uint8_t> jsonBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size());
    if (decodeMetadata(jsonBytes).err) return {{}, ErrDamaged()};

    std::vector<uint8_t> out(parts.Binary.begin(), parts.Binary.end());
    out.insert(out.end(), kTrailerMarker.begin(), kTrailerMarker.end());
    out.insert(out.end(), jsonBytes.begin(), jsonBytes.end());
    const uint32_t crc = crcOf(out);
    trailerPutU32(out, static_cast<uint32_t>(json.size()));
    trailerPutU32(out, crc);
    out.insert(out.end(), kTrailerMarker.begin(), kTrailerMarker.end());
    return {std::move(out), {}};
}

vk::Result<Game> Parse(std::span<const uint8_t> data) {
    auto [parts, splitErr] = split(data);
    if (splitErr) return {{}, splitErr};
    auto [game, legacyErr] = ParseLegacy(parts.Binary);
    if (legacyErr) return {{}, legacyErr};
    if (!parts.Document) return {std::move(game), {}};

    Metadata& doc = *parts.Document;
    static_cast<State&>(game) = std::move(static_cast<State&>(doc));
    game.NumGlobals.clear();
    game.StrGlobals.clear();
    game.NumGlobalOrder.clear();
    game.StrGlobalOrder.clear();
    for (const Global& g : doc.Globals) {
        if (g.Value.is_number()) {
            game.NumGlobals[g.Name] = g.Value.get<double>();
            game.NumGlobalOrder.push_back(g.Name);
        } else if (g.Value.is_string()) {
            game.StrGlobals[g.Name] = g.Value.get<std::string>();
            game.StrGlobalOrder.push_back(g.Name);
        }
    }
    auto text = [&](const char* key) {
        auto it = game.StrGlobals.find(key);
        return it == game.StrGlobals.end() ? std::optional<std::string>() : it->second;
    };
    game.Hallside = text("hallside").value_or("");
    game.Savedeck = text("savedeck").value_or("");
    game.Clock.clear();
    if (auto clock = text("clock"))
        game.Clock = *clock;
    else if (auto it = game.NumGlobals.find("clock"); it != game.NumGlobals.end())
        game.Clock = numberString(it->second);
    return {std::move(game), {}};
}

} // namespace save
