#include "game/save/legacy.h"

#include <charconv>
#include <unordered_map>

#include "game/save/bytes_view.h"
#include "game/save/raw.h"
#include "game/save/records.h"
#include "game/save/vars.h"
#include "game/vk/reader.h"
#include "game/vk/text.h"

namespace save {

namespace {

bytesView containerView(const RawFile& raw, int64_t i) {
    return bytesView(raw.Containers[static_cast<size_t>(i)].Data.span());
}

// Plain decimal without exponent, the shortest that reads back the same.
std::string plainNumber(double x) {
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

void legacyGlobals(Game& g) {
    for (const SavedVar& v : g.Vars) {
        if (v.Type == 3) {
            if (g.StrGlobals.count(v.Name) || !v.Str) continue;
            g.StrGlobals[v.Name] = *v.Str;
            g.StrGlobalOrder.push_back(v.Name);
        } else {
            if (g.NumGlobals.count(v.Name)) continue;
            g.NumGlobals[v.Name] = v.Num;
            g.NumGlobalOrder.push_back(v.Name);
        }
    }
}

void legacyFileLists(Game& g) {
    const bytesView casts = containerView(g.Raw, g.Index.Casts);
    for (int64_t r = 0; r + 28 <= casts.size(); r += 28)
        if (auto name = checkedString(casts, r + 12, 1, 12)) g.CastFiles.push_back(vk::ToLower(*name));
    const bytesView tracks = containerView(g.Raw, g.Index.Tracks);
    for (int64_t i = 0; i < g.Index.TrackCount; ++i) {
        std::string name = lowerField(tracks, 40 * i + 22);
        if (!name.empty()) g.TrackFiles.push_back(std::move(name));
    }
}

} // namespace

std::string hallDeck(const std::string& lowerSet) {
    static const std::unordered_map<std::string, std::string> table = {
        {"halla", "a"},   {"hallb", "b"},    {"hallc", "c"},   {"halld", "d"},     {"hallf2c", "f"},
        {"hallf3c", "f"}, {"decka", "a"},    {"deckbd", "bd"}, {"deckbd2", "bd"},
    };
    auto it = table.find(lowerSet);
    return it == table.end() ? std::string() : it->second;
}

vk::Result<Game> ParseLegacy(std::span<const uint8_t> data) {
    auto [raw, rawErr] = ReadRaw(data);
    if (rawErr) return {{}, rawErr};
    auto [index, indexErr] = SaveIndex(raw);
    if (indexErr) return {{}, indexErr};

    Game g;
    vk::Reader title(raw.Containers[0].Data);
    g.Title = title.PString();
    if (title.Err) return {{}, title.Err};
    g.Raw = std::move(raw);
    g.Index = index;

    const bytesView place = containerView(g.Raw, 1);
    const bytesView head = containerView(g.Raw, 0);
    g.Stage = checkedString(place, 520).value_or("");
    g.Disk = checkedString(head, 256).value_or("");
    g.Set = checkedString(place, 596).value_or("");
    g.Scene = checkedString(place, 612).value_or("");
    g.View = checkedString(place, 628).value_or("");
    g.Frame = place.size() >= 446 ? place.u32(442) : 0;

    g.Vars = decodeVars(containerView(g.Raw, index.Globals), containerView(g.Raw, index.Pool));
    legacyGlobals(g);
    g.Inventory = walkGrid(containerView(g.Raw, index.Inventory), 158, propAt);
    g.Actors = walkGrid(containerView(g.Raw, index.Actors), 160, actorAt);
    legacyFileLists(g);

    g.Loops = decodeLoops(containerView(g.Raw, index.Loops));
    g.Crickets = decodeCrickets(containerView(g.Raw, index.Crickets));
    std::vector<bytesView> paths;
    for (int64_t i = index.Walks + 1; i < static_cast<int64_t>(g.Raw.Containers.size()); ++i)
        paths.push_back(containerView(g.Raw, i));
    g.Walks = decodeWalks(containerView(g.Raw, index.Walks), paths);
    g.Theme = decodeTheme(g.Raw, index.Tracks, index.TrackCount);

    if (auto it = g.StrGlobals.find("hallside"); it != g.StrGlobals.end()) g.Hallside = it->second;
    if (auto it = g.StrGlobals.find("savedeck"); it != g.StrGlobals.end())
        g.Savedeck = it->second;
    else
        g.Savedeck = hallDeck(vk::ToLower(g.Set));
    if (auto it = g.StrGlobals.find("clock"); it != g.StrGlobals.end())
        g.Clock = it->second;
    else if (auto num = g.NumGlobals.find("clock"); num != g.NumGlobals.end())
        g.Clock = plainNumber(num->second);
    return {std::move(g), {}};
}

} // namespace save
