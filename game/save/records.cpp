#include "game/save/records.h"

#include <set>
#include <string>

#include "game/vk/text.h"

namespace save {

namespace {

// Prop and actor names: 2 to 20 characters, a letter and then letters or digits.
std::optional<std::string> recordName(const bytesView& data, int64_t pos) {
    auto name = checkedString(data, pos, 2, 20);
    if (!name) return std::nullopt;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter((*name)[0])) return std::nullopt;
    for (char c : *name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return std::nullopt;
    return vk::ToLower(*name);
}

} // namespace

std::optional<SavedProp> propAt(const bytesView& d, int64_t a) {
    auto name = recordName(d, a);
    if (!name) return std::nullopt;
    SavedProp p;
    p.Name = *name;
    p.View = lowerField(d, a + 48);
    p.Owner = lowerField(d, a + 64);
    if (p.View.empty() || p.Owner.empty()) return std::nullopt;
    p.Visible = d.i16(a - 78) > 0;
    p.Is3d = d.i16(a - 60) == 1;
    p.Y = d.i16(a - 58);
    p.X = d.i16(a - 56);
    p.Deg = d.i16(a - 54);
    p.Dist = d.i16(a - 40);
    p.Scale = d.i16(a - 38);
    p.Value = d.i32(a - 8);
    p.Zclip = d.i16(a - 4);
    return p;
}

std::optional<SavedActor> actorAt(const bytesView& d, int64_t a) {
    auto name = recordName(d, a);
    if (!name) return std::nullopt;
    SavedActor actor;
    actor.Name = *name;
    actor.Owner = lowerField(d, a + 64);
    if (actor.Owner.empty()) return std::nullopt;
    Placement& p = actor.Placement;
    p.Set = lowerField(d, a + 16);
    p.Star = lowerField(d, a + 32);
    p.Pose = lowerField(d, a + 48);
    p.Visible = d.i16(a - 80) > 0;
    p.Deg = d.i16(a - 56);
    p.X = d.i16(a - 54);
    p.Y = d.i16(a - 52);
    p.Z = d.i16(a - 50);
    p.Turn = d.i16(a - 48);
    p.Speed = d.i16(a - 42);
    p.Scale = d.i16(a - 38);
    actor.Value = d.i32(a - 8);
    p.Zclip = d.i16(a - 4);
    return actor;
}

std::vector<SavedLoop> decodeLoops(const bytesView& d) {
    static const char* const loopKinds[] = {"", "actor", "prop", "scene", "flat"};
    std::vector<SavedLoop> loops;
    for (int64_t r = 0; r + 42 <= d.size(); r += 42) {
        const uint16_t code = d.u16(r + 4);
        if (d.i16(r) == 0 || code == 0 || code > 4) continue;
        auto name = checkedString(d, r + 10);
        auto handler = checkedString(d, r + 26);
        if (!name || !handler) continue;
        loops.push_back({loopKinds[code], vk::ToLower(*name), vk::ToLower(*handler), double(d.u32(r + 6))});
    }
    return loops;
}

std::vector<SavedCricket> decodeCrickets(const bytesView& d) {
    std::vector<SavedCricket> crickets;
    for (int64_t r = 0; r + 74 <= d.size(); r += 74) {
        auto name = checkedString(d, r + 58);
        if (d.i16(r) == 0 || !name) continue;
        SavedCricket c;
        c.Name = vk::ToLower(*name);
        c.Set = lowerField(d, r + 42);
        c.X = d.i16(r + 4);
        c.Y = d.i16(r + 6);
        c.Radius = d.u32(r + 8);
        c.Base = d.u32(r + 12);
        c.Jitter = d.i32(r + 16);
        c.Next = d.u32(r + 20);
        crickets.push_back(std::move(c));
    }
    return crickets;
}

std::vector<SavedWalk> decodeWalks(const bytesView& d, const std::vector<bytesView>& paths) {
    std::vector<SavedWalk> walks;
    size_t nextPath = 0;
    for (int64_t r = 0; r + 110 <= d.size(); r += 110) {
        auto actor = checkedString(d, r + 46);
        if (d.i16(r) == 0 || !actor) continue;
        SavedWalk w;
        w.Actor = vk::ToLower(*actor);
        w.Star = checkedString(d, r + 62).value_or("");
        w.Paused = d.i16(r + 2) != 0;
        w.Type = d.i16(r + 4);
        w.TurnTo = d.i16(r + 8);
        w.Deg = d.i16(r + 10);
        w.StartX = w.DestX = d.i16(r + 12);
        w.StartY = w.DestY = d.i16(r + 14);
        w.StartZ = w.DestZ = d.i16(r + 16);
        w.HasPayload = d.i32(r + 18) != 0;
        bool pathDecoded = false;
        if (w.HasPayload && nextPath < paths.size()) {
            // The container belongs to this walk even when its path is unusable.
            if (auto path = decodeWalkPath(paths[nextPath++])) {
                w.Path = std::move(*path);
                pathDecoded = true;
            }
        }
        if (w.Type == 1) {
            w.DestX = w.StartX - d.i32(r + 26);
            w.DestY = w.StartY - d.i32(r + 30);
            w.DestZ = w.StartZ - d.i32(r + 34);
            w.Dist = d.i32(r + 38);
        }
        if (w.Type == 1 || pathDecoded) w.Progress = d.i32(r + 22);
        if (pathDecoded) w.Dist = w.Path.back().Cum;
        walks.push_back(std::move(w));
    }
    return walks;
}

std::optional<std::vector<Waypoint>> decodeWalkPath(const bytesView& d) {
    if (d.size() < 20) return std::nullopt;
    const int64_t n = d.u32(8);
    if (n < 2 || n > (d.size() - 20) / 8) return std::nullopt;
    std::vector<Waypoint> points;
    uint64_t sum = 0;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t at = 20 + 8 * k;
        sum += d.u16(at + 6);
        points.push_back({double(d.i16(at)), double(d.i16(at + 2)), double(d.i16(at + 4)), double(sum)});
    }
    if (sum != d.u32(0)) return std::nullopt;
    return points;
}

std::optional<SavedTheme> decodeTheme(const RawFile& raw, int64_t tracks, int64_t trackCount) {
    const bytesView descriptors(raw.Containers[static_cast<size_t>(tracks)].Data.span());
    struct liveTrack {
        std::string track;
        double volume = 255;
        int64_t count = 0;
        std::set<std::string> names;
    };
    std::vector<liveTrack> candidates;
    for (int64_t i = 0; i < trackCount; ++i) {
        liveTrack t;
        t.track = lowerField(descriptors, 40 * i + 22);
        for (int64_t j = 1; j <= 2; ++j) {
            const bytesView array(raw.Containers[static_cast<size_t>(7 + 3 * i + j)].Data.span());
            for (int64_t r = 0; r + 104 <= array.size(); r += 104) {
                if (t.count == 0) t.volume = array.u16(r + 4);
                ++t.count;
                t.names.insert(lowerField(array, r + 8));
            }
        }
        if (t.count > 0) candidates.push_back(std::move(t));
    }
    if (candidates.empty()) return std::nullopt;
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (candidates[i].count >= candidates[best].count) best = i;
    SavedTheme theme{candidates[best].track, candidates[best].volume, 0};
    for (size_t i = 0; i < candidates.size(); ++i)
        if (i != best) theme.Extras += double(candidates[i].names.size());
    return theme;
}

} // namespace save
