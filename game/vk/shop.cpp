#include "game/vk/shop.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "game/vk/fields.h"
#include "game/vk/text.h"

namespace vk {
namespace {

constexpr int64_t kShopPaletteBytes = 2048;
// Record sizes and start offsets. Every record loop is bounded by `table`,
// which admits only as many records as the data holds, and by the file's
// record budget, since many entries may name one container.
constexpr int64_t kGroupsStart = 2364, kGroupEntry = 16;
constexpr int64_t kStatesStart = 94, kStateEntry = 32;
constexpr int64_t kShopFramesStart = 118, kShopFrameRecord = 44;
// The play list has room for 33 entries (offsets 46..110) before the play count.
constexpr int64_t kShopPlayStart = 46, kShopMaxPlayEntries = 33;
// A reference scale stored as 0 stands for this one.
constexpr int64_t kDefaultRefScale = 96;

// The head of a frame's sprite (height, width, origin y, origin x): two
// frames with equal signatures show the same picture.
using Signature = std::array<int64_t, 4>;

Signature frameSignature(AssetReading& dec, int64_t spriteSlot) {
    Reader& r = dec.containerReader(spriteSlot);
    Signature s{};
    for (int64_t& v : s) v = r.I16();
    return s;
}

PropState readState(AssetReading& dec, int64_t slot) {
    PropState st;
    st.Location = slot;
    Reader& r = dec.containerReader(slot);
    const int64_t count = dec.table(r, I32At(r, 114), kShopFramesStart, kShopFrameRecord);
    bool repeated = false;
    std::unordered_set<int64_t> headings;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t rec = kShopFramesStart + kShopFrameRecord * k;
        const int64_t degrees = I16At(r, rec + 40);
        const int64_t scale = I16At(r, rec + 42);
        st.Records.push_back(rec);
        st.Frames.push_back(I32At(r, rec));
        st.Degrees.push_back(degrees);
        st.RefScales.push_back(scale == 0 ? kDefaultRefScale : scale);
        if (!headings.insert(degrees).second) repeated = true;
    }

    const int64_t n = std::clamp<int64_t>(I16At(r, 112), 0, kShopMaxPlayEntries);
    std::vector<int64_t> order;
    bool valid = n > 1;
    r.Seek(kShopPlayStart);
    for (int64_t m = 0; m < n; ++m) {
        const int64_t entry = r.I16();
        if (entry < 1 || entry > count) valid = false;
        order.push_back(entry - 1);
    }
    if (valid && (repeated || n >= count - 1)) st.PlayOrder = std::move(order);
    st.Animated = repeated || st.PlayOrder.has_value();
    return st;
}

void turnRound(PropState& st) {
    if (st.PlayOrder) {
        std::reverse(st.PlayOrder->begin(), st.PlayOrder->end());
        return;
    }
    std::reverse(st.Frames.begin(), st.Frames.end());
    std::reverse(st.RefScales.begin(), st.RefScales.end());
    std::reverse(st.Degrees.begin(), st.Degrees.end());
    std::reverse(st.Records.begin(), st.Records.end());
}

// Puts open and close animations in order relative to the prop's idle
// picture: an open animation should end on something other than the idle
// picture, a close animation should begin away from it.
void orientStates(AssetReading& dec, std::vector<PropState>& states) {
    std::unordered_map<std::string, Signature> idle;
    for (const PropState& st : states)
        if (st.Frames.size() == 1) idle[ToLower(st.Identifier)] = frameSignature(dec, st.Frames[0]);

    for (PropState& st : states) {
        if (!st.Animated || st.Frames.size() < 2) continue;
        const std::string id = ToLower(st.Identifier);
        const std::string_view name = id;
        const bool open = name.starts_with("open");
        const size_t prefix = open ? 4 : name.starts_with("close") ? 5 : 0;
        if (prefix == 0 || name.size() <= prefix) continue;
        const auto found = idle.find("idle" + std::string(name.substr(prefix)));
        if (found == idle.end()) continue;

        const int64_t first = st.PlayOrder ? st.PlayOrder->front() : 0;
        const int64_t last = st.PlayOrder ? st.PlayOrder->back() : static_cast<int64_t>(st.Frames.size()) - 1;
        const Signature f = frameSignature(dec, st.Frames[first]);
        const Signature l = frameSignature(dec, st.Frames[last]);
        if (f == l) continue;
        if (open ? f == found->second : l == found->second) turnRound(st);
    }
}

PropGroup readGroup(AssetReading& dec, int64_t slot) {
    PropGroup g;
    g.Location = slot;
    Reader& r = dec.containerReader(slot);
    g.Name = PStringAt(r, 42, 47);
    g.ScriptContainerLocation = I32At(r, 38);
    const int64_t count = dec.table(r, I32At(r, 90), kStatesStart, kStateEntry);
    g.States.reserve(count);
    for (int64_t j = 0; j < count; ++j) {
        const int64_t entry = kStatesStart + kStateEntry * j;
        std::string identifier = PStringAt(r, entry + 16, 15);
        PropState st = readState(dec, I32At(r, entry));
        st.Identifier = std::move(identifier);
        st.Record = entry;
        g.States.push_back(std::move(st));
    }
    orientStates(dec, g.States);
    return g;
}

} // namespace

Result<std::shared_ptr<const Shop>> ReadShop(Bytes data) {
    auto [opened, err] = openAsset(std::move(data));
    if (err) return {nullptr, err};
    AssetReading dec{std::move(opened), {}};
    Reader& r = dec.containerReader(0);
    const int64_t version = VersionWord(dec.file());
    if (version != 1 && version != 4) return {nullptr, Errorf("unsupported SHP version %d", version)};

    auto shop = std::make_shared<Shop>();
    shop->File = dec.dec.file;
    shop->RefName = PStringAt(r, 2344);
    shop->MainScriptLocation = I32At(r, 2340);
    shop->PaletteRaw = TakeAt(r, 36, kShopPaletteBytes);
    const int64_t count = dec.table(r, I32At(r, 2360), kGroupsStart, kGroupEntry);
    shop->Groups.reserve(count);
    for (int64_t k = 0; k < count; ++k)
        shop->Groups.push_back(readGroup(dec, I32At(r, kGroupsStart + kGroupEntry * k)));
    return {std::move(shop), dec.err()};
}

} // namespace vk
