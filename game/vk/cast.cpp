#include "game/vk/cast.h"

#include <algorithm>

#include "game/vk/fields.h"
#include "game/vk/text.h"

namespace vk {
namespace {

constexpr int64_t kCastPaletteBytes = 2048;
// Record sizes and start offsets. Every record loop is bounded by `table`,
// which admits only as many records as the data holds, and by the file's
// record budget, since many entries may name one container.
constexpr int64_t kMembersStart = 2364, kMemberEntry = 16;
constexpr int64_t kPosesStart = 94, kPoseEntry = 32;
constexpr int64_t kCastFramesStart = 118, kCastFrameRecord = 44;
// The play list has room for 33 entries (offsets 46..110) before the play count.
constexpr int64_t kCastPlayStart = 46, kCastMaxPlayEntries = 33;

void readPlay(Reader& r, CastPose& pose) {
    const int64_t steps = static_cast<int64_t>(pose.Steps.size());
    const int64_t n = std::clamp<int64_t>(I16At(r, 112), 0, kCastMaxPlayEntries);
    bool valid = n > 0;
    r.Seek(kCastPlayStart);
    for (int64_t m = 0; m < n; ++m) {
        const int64_t step = r.I16() - 1;
        if (step < 0 || step >= steps) valid = false;
        pose.Play.push_back(step);
    }
    if (valid) return;
    pose.Play.clear();
    for (int64_t s = 0; s < steps; ++s) pose.Play.push_back(s);
}

CastPose readPose(AssetReading& dec, int64_t slot) {
    CastPose pose;
    pose.Location = slot;
    Reader& r = dec.containerReader(slot);
    pose.FrameCount = dec.table(r, I32At(r, 114), kCastFramesStart, kCastFrameRecord);
    for (int64_t k = 0; k < pose.FrameCount; ++k) {
        CastFrame f;
        f.Record = kCastFramesStart + kCastFrameRecord * k;
        f.Location = I32At(r, f.Record);
        f.Direction = I16At(r, f.Record + 10);
        f.Angle = I16At(r, f.Record + 40);
        f.RefScale = I16At(r, f.Record + 42);
        // A 16-bit index: at most 32768 steps, each counted as a record.
        const int64_t step = I16At(r, f.Record + 8);
        if (step < 0) continue;
        const int64_t have = static_cast<int64_t>(pose.Steps.size());
        if (have <= step) {
            if (dec.budget.admit(r, step + 1 - have) == 0) continue;
            pose.Steps.resize(step + 1);
        }
        pose.Steps[step].push_back(f);
    }
    readPlay(r, pose);
    return pose;
}

CastMember readMember(AssetReading& dec, int64_t slot) {
    CastMember m;
    m.LogicLocation = slot;
    Reader& r = dec.containerReader(slot);
    m.Name = ToLower(PStringAt(r, 42));
    m.ScriptLocation = I32At(r, 38);
    const int64_t count = dec.table(r, I32At(r, 90), kPosesStart, kPoseEntry);
    m.Poses.reserve(count);
    for (int64_t j = 0; j < count; ++j) {
        const int64_t entry = kPosesStart + kPoseEntry * j;
        std::string name = ToLower(PStringAt(r, entry + 16, 15));
        CastPose pose = readPose(dec, I32At(r, entry));
        pose.Name = std::move(name);
        pose.Record = entry;
        m.Poses.push_back(std::move(pose));
    }
    return m;
}

} // namespace

Result<std::shared_ptr<const Cast>> ReadCast(Bytes data) {
    auto [opened, err] = openAsset(std::move(data));
    if (err) return {nullptr, err};
    AssetReading dec{std::move(opened), {}};
    Reader& r = dec.containerReader(0);

    auto cast = std::make_shared<Cast>();
    cast->File = dec.dec.file;
    cast->PaletteRaw = TakeAt(r, 36, kCastPaletteBytes);
    cast->MainScriptLocation = I32At(r, 2340);
    const int64_t count = dec.table(r, I32At(r, 2360), kMembersStart, kMemberEntry);
    cast->Members.reserve(count);
    for (int64_t i = 0; i < count; ++i)
        cast->Members.push_back(readMember(dec, I32At(r, kMembersStart + kMemberEntry * i)));
    return {std::move(cast), dec.err()};
}

} // namespace vk
