#pragma once
// Decoded frame registers of one set. A register (a scene's turn or a
// transition's walk) is decoded as a whole, since its frames build on each
// other in one frame buffer; the decoded register is a ring. Rings decode on
// demand or ahead of time on at most two background jobs, and the least
// recently used are dropped when their bytes exceed the budget.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/engine/cached_frame.h"
#include "game/vk/set.h"

namespace engine {

// A ring's frames by container location.
using FrameTable = std::unordered_map<int64_t, std::shared_ptr<const CachedFrame>>;
using FrameTablePtr = std::shared_ptr<const FrameTable>;

struct cachedRing {
    const vk::FrameRegister* Register = nullptr;
    FrameTablePtr Frames; // absent while not decoded
    int64_t Bytes = 0;
    uint64_t Used = 0;
    bool failed = false;
};

struct ringJob;

struct PeekResult {
    FrameTablePtr frames;
    bool ready = false;
};

class RingCache {
public:
    static constexpr int64_t kDefaultBudget = 24 << 20;
    // Background decodes at one time.
    static constexpr size_t kMaxJobs = 2;

    explicit RingCache(std::shared_ptr<const vk::Set> set);
    ~RingCache();
    RingCache(const RingCache&) = delete;
    RingCache& operator=(const RingCache&) = delete;

    std::shared_ptr<const vk::Set> Set;
    int64_t Budget = kDefaultBudget;
    bool Background = false;

    // True while the ring still has to be decoded (its job runs or may start later).
    bool Prefetch(const vk::FrameRegister* reg);
    PeekResult Peek(const vk::FrameRegister* reg);
    vk::Result<FrameTablePtr> Ensure(const vk::FrameRegister* reg);
    void Touch(const vk::FrameRegister* reg);
    bool NeedsDecode(const vk::FrameRegister* reg) const;
    int64_t DecodedBytes() const { return decodedBytes; }
    size_t RunningJobs() const { return jobs.size(); }
    // Rings decoded by the caller's own thread (by Ensure), as opposed to
    // adopted from background jobs.
    int64_t ForegroundDecodes() const { return foregroundDecodes; }
    // Checks the byte total against the rings; for tests.
    bool valid() const;

private:
    cachedRing* find(const vk::FrameRegister* reg) const;
    void collect();
    void adopt(const ringJob& job);
    void store(cachedRing& ring, FrameTablePtr frames, int64_t bytes);
    void evict();
    void stamp(cachedRing& ring) { ring.Used = ++clock; }

    std::vector<std::unique_ptr<cachedRing>> rings;
    std::unordered_map<const vk::FrameRegister*, cachedRing*> index;
    uint64_t clock = 0;
    int64_t decodedBytes = 0;
    int64_t foregroundDecodes = 0;
    std::vector<std::shared_ptr<ringJob>> jobs;
};

std::unique_ptr<RingCache> NewRingCache(std::shared_ptr<const vk::Set> set);

} // namespace engine
