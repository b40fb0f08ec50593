#include "game/vk/puppet.h"

#include <algorithm>

#include "game/vk/asset_decoder.h"
#include "game/vk/fields.h"
#include "game/vk/text.h"

namespace vk {
namespace {

constexpr int64_t kPuppetPaletteBytes = 2048;
constexpr int64_t kLinesStart = 2160, kLineRecord = 312;
constexpr int64_t kScriptsStart = 24, kScriptRecord = 40;
// The stance list has room for 64 slots.
constexpr int64_t kMaxStances = 64;
constexpr int64_t kStanceStart = 22, kLayerRecord = 262;
constexpr int64_t kStanceBytes = kStanceStart + kLayerRecord * kPuppetLayers; // 2904
// A layer lists at most 32 frames.
constexpr int64_t kMaxLayerFrames = 32;
constexpr int64_t kAnimFrame = 82, kAnimLayersAt = 16;
constexpr int kIdleTimers = 4;

// The container of a slot, or null when the slot holds none.
const Container* usableSlot(const File& file, int64_t slot) {
    const Container* c = file.slot(slot);
    return c == nullptr || c->Gap ? nullptr : c;
}

void readLines(Reader& r, Puppet& pup) {
    const int64_t count = r.table(I16At(r, 2158), kLinesStart, kLineRecord);
    for (int64_t i = 0; i < count; ++i) {
        PuppetDialogue d;
        d.Record = kLinesStart + kLineRecord * i;
        d.Ident = PStringAt(r, d.Record + 280, 31);
        d.Stance = I16At(r, d.Record);
        d.Raw = PStringAt(r, d.Record + 24, 255);
        d.AudioLocation = I32At(r, d.Record + 8);
        d.AnimLogicLocation = I32At(r, d.Record + 12);
        d.Text = DecodeMacRoman(d.Raw);
        std::string key = ToLower(d.Ident);
        // A later line with the same key replaces the earlier one but keeps
        // its place in the order.
        auto [it, added] = pup.Dialogue.insert_or_assign(key, std::move(d));
        if (added) pup.DialogueOrder.push_back(it->first);
    }
}

void readScripts(assetDecoder& dec, ByteOrder order, Puppet& pup) {
    Reader& r = dec.containerReader(2, order);
    const int64_t stated = I16At(r, 22);
    // As many as the data can hold, without a table error.
    const int64_t room = (r.size() - kScriptsStart) / kScriptRecord;
    const int64_t count = std::max<int64_t>(std::min(stated, room), 0);
    for (int64_t s = 0; s < count; ++s) {
        const int64_t rec = kScriptsStart + kScriptRecord * s;
        PuppetScriptRef ref;
        ref.Name = ToLower(PStringAt(r, rec + 8, 31));
        ref.Location = I32At(r, rec);
        pup.Scripts.push_back(std::move(ref));
    }
}

// A stance, or nothing when the slot holds no container of a stance's size
// (such stances are skipped without an error).
std::optional<PuppetStance> readStance(assetDecoder& dec, ByteOrder order, int64_t slot) {
    const Container* c = usableSlot(*dec.file, slot);
    if (c == nullptr || static_cast<int64_t>(c->Data.size()) < kStanceBytes) return std::nullopt;
    Reader& r = dec.containerReader(slot, order);
    PuppetStance st;
    st.Location = slot;
    for (int layer = 0; layer < kPuppetLayers; ++layer) {
        PuppetLayer& l = st.Layers[layer];
        const int64_t at = kStanceStart + kLayerRecord * layer;
        const int64_t count = std::clamp<int64_t>(I16At(r, at), 0, kMaxLayerFrames);
        l.AnchorY = r.I16();
        l.AnchorX = r.I16();
        for (int64_t f = 0; f < count; ++f) l.Frames.push_back(r.I32());
    }
    return st;
}

void readStances(assetDecoder& dec, ByteOrder order, int64_t version, Puppet& pup) {
    if (version == 1) {
        // Slot 3 is the puppet's only stance.
        if (auto st = readStance(dec, order, 3)) pup.Stances.push_back(std::move(*st));
        return;
    }
    Reader& r = dec.containerReader(3, order);
    const int64_t slots = static_cast<int64_t>(dec.file->Containers.size());
    for (int64_t e = 0; e < kMaxStances; ++e) {
        const int64_t slot = I32At(r, 22 + 4 * e);
        if (slot < 1 || slot >= slots) return;
        auto st = readStance(dec, order, slot);
        if (!st) return;
        pup.Stances.push_back(std::move(*st));
    }
}

} // namespace

Result<std::shared_ptr<const Puppet>> ReadPuppet(Bytes data) {
    auto [dec, err] = openAsset(std::move(data));
    if (err) return {nullptr, err};
    const ByteOrder order = dec.file->Order;
    Reader& r = dec.containerReader(0, order);

    auto pup = std::make_shared<Puppet>();
    pup->File = dec.file;
    pup->PaletteRaw = TakeAt(r, 58, kPuppetPaletteBytes);
    readLines(r, *pup);
    readScripts(dec, order, *pup);
    readStances(dec, order, VersionWord(*dec.file), *pup);
    for (int t = 0; t < kIdleTimers; ++t) {
        pup->IdleTimers[t].MinTicks = I32At(r, 2106 + 4 * t);
        pup->IdleTimers[t].MaxTicks = I32At(r, 2122 + 4 * t);
    }
    pup->BandLocation = I32At(r, 2138);
    pup->PupName = PStringAt(r, 2142, 15);
    return {std::move(pup), dec.err()};
}

std::vector<PuppetAnimFrame> Puppet::AnimLogic(int64_t slot) const {
    if (File == nullptr) return {};
    const Container* c = usableSlot(*File, slot);
    if (c == nullptr) return {};
    const int64_t size = static_cast<int64_t>(c->Data.size());
    if (size < kAnimFrame || size % kAnimFrame != 0) return {};
    Reader r(c->Data, File->Order);
    // One frame per 82 bytes: bounded by the data.
    std::vector<PuppetAnimFrame> frames(size / kAnimFrame);
    for (size_t i = 0; i < frames.size(); ++i) {
        r.Seek(static_cast<int64_t>(i) * kAnimFrame + kAnimLayersAt);
        for (PuppetAnimLayer& l : frames[i].Layers) {
            l.Frame = r.I16();
            l.Y = r.I16();
            l.X = r.I16();
        }
    }
    return frames;
}

} // namespace vk
