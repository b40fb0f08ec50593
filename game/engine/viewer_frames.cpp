// Which decoded images the viewer shows (a view at rest, the end of a move,
// the frames of a turn), the animation clock, and the warming of the rings
// around the view and of HD art for the coming frames.
#include "game/engine/viewer.h"

namespace engine {

namespace {

FramePtr lookup(const FrameTable& table, int64_t loc) {
    auto it = table.find(loc);
    return it == table.end() ? nullptr : it->second;
}

// The first record of the ring with this motion value and pair id.
const vk::FrameInfo* pairRecord(const vk::FrameRegister& ring, int64_t motion, int64_t pair) {
    for (const vk::FrameInfo& f : ring.Frames) {
        if (f.MotionInfo == motion && f.FramePairID == pair) return &f;
    }
    return nullptr;
}

} // namespace

vk::Result<FramePtr> SetViewer::twinImage(const vk::FrameInfo& record, const vk::Scene& s, int ring,
                                          int64_t motion) {
    const vk::FrameRegister& reg = s.Turns[static_cast<size_t>(ring)];
    const vk::FrameInfo* twin = pairRecord(reg, motion, record.FramePairID);
    if (twin == nullptr) return {nullptr, {}};
    auto [table, err] = Rings->Ensure(&reg);
    if (err) return {nullptr, err};
    return {lookup(*table, twin->FrameContainerLoc), {}};
}

vk::Result<FramePtr> SetViewer::standFrame() {
    const vk::Scene& s = scene();
    const vk::FrameInfo* rec = standingRecord(s.Turns[0], ViewIdx);
    if (rec == nullptr) return {nullptr, {}};
    prefetchStand(s);
    auto [table, err] = Rings->Ensure(&s.Turns[0]);
    if (err) return {nullptr, err};
    FramePtr candidate = lookup(*table, rec->FrameContainerLoc);
    if (Session->PictureMode != "soft" || !candidate) {
        auto twin = twinImage(*rec, s, 1, 2);
        if (twin.err || twin.value) return twin;
    }
    return {candidate, {}};
}

vk::Result<std::vector<FramePtr>> SetViewer::standpointFrames(const vk::FrameInfo& record, FramePtr image,
                                                              const vk::Scene& s) {
    FramePtr a, b;
    if (record.MotionInfo == 1) {
        a = image;
    } else {
        auto r = twinImage(record, s, 0, 1);
        if (r.err) return {{}, r.err};
        a = r.value;
    }
    if (record.MotionInfo == 2) {
        b = image;
    } else {
        auto r = twinImage(record, s, 1, 2);
        if (r.err) return {{}, r.err};
        b = r.value;
    }
    std::vector<FramePtr> out;
    if (!a && !b) return {out, {}};
    const std::string& mode = Session->PictureMode;
    const bool both = mode == "transition" || (mode != "soft" && mode != "sharp" && record.MotionInfo == 1);
    if (mode == "soft") {
        out.push_back(a ? a : b);
    } else if (both) {
        if (a) out.push_back(a);
        if (b) out.push_back(b);
    } else {
        out.push_back(b ? b : a);
    }
    return {out, {}};
}

vk::Result<std::vector<FramePtr>> SetViewer::turnFrames(const std::vector<vk::FrameInfo>& records,
                                                        const FrameTable& table) {
    std::vector<FramePtr> out;
    out.reserve(records.size() + 1);
    for (const vk::FrameInfo& rec : records) {
        FramePtr image = lookup(table, rec.FrameContainerLoc);
        if (rec.MotionInfo > 0) {
            auto [ends, err] = standpointFrames(rec, image, scene());
            if (err) return {{}, err};
            if (!ends.empty()) {
                out.insert(out.end(), ends.begin(), ends.end());
                continue;
            }
        }
        if (image) out.push_back(std::move(image));
    }
    return {out, {}};
}

vk::Result<FramePtr> SetViewer::AdvanceRoom(double now) {
    if (animation) {
        warmArt();
        if (lastTick == 0) lastTick = now - animationPace;
        const double pace = animationPace;
        while (animation && now - lastTick >= pace) {
            lastTick = pace > 0 && pace < 50 ? lastTick + pace : now;
            current = (*animation)[animationPos];
            ++animationPos;
            if (animationPos >= animation->size()) {
                std::function<vk::Error()> done = std::move(animationDone);
                animation.reset();
                animationDone = nullptr;
                if (done) {
                    if (vk::Error err = done()) return {nullptr, err};
                }
            }
            if (pace >= 50) break;
        }
        return {current, {}};
    }
    if ((Director == nullptr || !Director->MovingCamera()) && Session->Events.Len() > 0) drainOneEvent();
    if (!Session->ScriptBusy()) {
        if (vk::Error err = warmNeighbourRing()) return {nullptr, err};
    }
    return {current, {}};
}

vk::Error SetViewer::warmNeighbourRing() {
    if (warmDone) return {};
    const vk::Scene& s = scene();
    // The viewer's buffers: a frame at rest allocates nothing.
    std::vector<vk::Road>& roads = roadScratch;
    roadsInto(view().ViewID, roads);
    std::vector<const vk::FrameRegister*>& regs = ringScratch;
    regs.assign({&s.Turns[0], &s.Turns[1]});
    for (const vk::Road& r : roads)
        regs.push_back(&r.Transition->FrameRegisters[static_cast<size_t>(r.Register)]);
    if (Rings->Background) return prefetchRings(regs, roads);
    for (const vk::FrameRegister* reg : regs) {
        if (Rings->NeedsDecode(reg)) return Rings->Ensure(reg).err;
    }
    warmDone = true;
    return {};
}

vk::Error SetViewer::prefetchRings(const std::vector<const vk::FrameRegister*>& regs,
                                   const std::vector<vk::Road>& roads) {
    if (++warmTicks > kMaxWarmTicks) {
        warmDone = true;
        return {};
    }
    bool pending = false;
    for (const vk::FrameRegister* reg : regs) {
        Rings->Touch(reg);
        if (Rings->Prefetch(reg)) pending = true;
    }
    if (pending) return {};
    bool busy = false;
    for (const vk::Road& r : roads) {
        const vk::FrameRegister& reg = r.Transition->FrameRegisters[static_cast<size_t>(r.Register)];
        std::optional<roomArrival> arrival = roadArrival(reg, r.ArriveViewID);
        if (!arrival) continue;
        const vk::Scene& as = Set->Scenes[static_cast<size_t>(arrival->SceneIdx)];
        for (const vk::FrameRegister& ring : as.Turns) {
            if (Rings->NeedsDecode(&ring) && Rings->DecodedBytes() > Rings->Budget / 2) {
                warmDone = true;
                return {};
            }
            if (Rings->Prefetch(&ring)) busy = true;
        }
    }
    warmDone = !busy;
    return {};
}

void SetViewer::prefetchStand(const vk::Scene& s) {
    if (!Rings->Background) return;
    if (Session->PictureMode != "soft") Rings->Prefetch(&s.Turns[1]);
    Rings->Prefetch(&s.Turns[0]);
}

std::pair<FramePtr, bool> SetViewer::peekStand(int64_t sceneIdx, int64_t viewIdx) {
    if (sceneIdx < 0 || static_cast<size_t>(sceneIdx) >= Set->Scenes.size()) return {nullptr, true};
    const vk::Scene& s = Set->Scenes[static_cast<size_t>(sceneIdx)];
    const vk::FrameInfo* rec = standingRecord(s.Turns[0], viewIdx);
    if (rec == nullptr) return {nullptr, true};
    PeekResult ring0 = Rings->Peek(&s.Turns[0]);
    if (!ring0.ready) return {nullptr, false};
    FramePtr candidate = ring0.frames ? lookup(*ring0.frames, rec->FrameContainerLoc) : nullptr;
    if (Session->PictureMode != "soft" || !candidate) {
        if (const vk::FrameInfo* twin = pairRecord(s.Turns[1], 2, rec->FramePairID)) {
            PeekResult ring1 = Rings->Peek(&s.Turns[1]);
            if (!ring1.ready) return {nullptr, false};
            FramePtr image = ring1.frames ? lookup(*ring1.frames, twin->FrameContainerLoc) : nullptr;
            if (image) return {image, true};
        }
    }
    return {candidate, true};
}

void SetViewer::warmArt() {
    if (Art == nullptr) return;
    Art->Moving();
    const int64_t hashed = Art->HashedCount();
    if (landWanted) {
        auto [frame, ready] = peekStand(landScene, landView);
        if (!ready) return;
        if (frame && !Art->WarmLanding(frame.get(), palette)) return;
        landWanted = false;
    }
    if (!animation) return;
    const size_t end = std::min(animation->size(), animationPos + static_cast<size_t>(kWarmAhead));
    for (size_t i = animationPos; i < end; ++i) {
        if (Art->HashedCount() != hashed) return;
        if (!Art->WarmMotion((*animation)[i].get(), palette)) return;
    }
}

} // namespace engine
