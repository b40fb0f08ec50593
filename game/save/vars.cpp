#include "game/save/vars.h"

#include <algorithm>
#include <unordered_map>

namespace save {

namespace {

// Whether the tag stands 12 bytes after the name at m, comparing only the
// tag bytes that a long name does not cover.
bool tagFollows(const bytesView& d, int64_t m, uint32_t tag) {
    const int64_t length = d.u8(m);
    for (int64_t k = std::max<int64_t>(0, length - 11); k < 4; ++k)
        if (d.u8(m + 12 + k) != static_cast<uint8_t>(tag >> (8 * k))) return false;
    return true;
}

} // namespace

std::optional<uint32_t> nodeVtable(const bytesView& d) {
    struct Seen {
        int64_t count = 0;
        int64_t first = 0;
    };
    std::unordered_map<uint32_t, Seen> seen;
    for (int64_t p = 0; p + 32 <= d.size(); ++p) {
        if (!checkedString(d, p + 8, 1, 11)) continue;
        auto [it, fresh] = seen.try_emplace(d.u32(p + 20), Seen{0, p});
        ++it->second.count;
    }
    std::optional<uint32_t> tag;
    Seen best{0, 0};
    for (const auto& [word, s] : seen)
        if (s.count > best.count || (s.count == best.count && s.first < best.first)) {
            best = s;
            tag = word;
        }
    if (best.count < 8) return std::nullopt;
    return tag;
}

std::vector<varSlot> decodeVarSlots(const bytesView& d) {
    std::vector<varSlot> slots;
    const auto tag = nodeVtable(d);
    if (!tag) return slots;
    int64_t m = 8;
    for (; m + 24 <= d.size(); ++m)
        if (checkedString(d, m, 1, 15) && tagFollows(d, m, *tag)) break;
    if (m + 24 > d.size()) return slots;
    if (m >= 16) slots.push_back({*checkedString(d, m, 1, 15), m - 40});
    for (int64_t next = m + 32; next + 24 <= d.size(); next += 32) {
        auto name = checkedString(d, next, 1, 15);
        if (name && tagFollows(d, next - 32, *tag)) slots.push_back({*name, next - 40});
    }
    return slots;
}

std::vector<SavedVar> decodeVars(const bytesView& globals, const bytesView& pool) {
    std::vector<SavedVar> vars;
    for (const varSlot& s : decodeVarSlots(globals)) {
        SavedVar v;
        v.Name = s.Name;
        v.Type = globals.u16(s.ValueSlot + 24);
        if (v.Type == 3) {
            const uint16_t offset = globals.u16(s.ValueSlot + 26);
            v.Num = offset;
            v.Str = checkedString(pool, offset, 0, 255);
        } else {
            v.Num = globals.i32(s.ValueSlot + 26);
        }
        vars.push_back(std::move(v));
    }
    return vars;
}

} // namespace save
