#include "game/engine/ring_cache.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "game/vk/frame.h"

namespace engine {

namespace {

struct ringSource {
    vk::FrameInfo info;
    vk::Bytes data; // shares the set file's bytes
};

std::vector<ringSource> sources(const vk::Set& set, const vk::FrameRegister& reg) {
    std::vector<ringSource> out;
    for (const vk::FrameInfo& info : reg.Frames) {
        if (info.FrameContainerLoc == 0) continue;
        vk::Bytes data;
        const vk::Container* c = set.File ? set.File->slot(info.FrameContainerLoc) : nullptr;
        if (c && !c->Gap) data = c->Data;
        out.push_back({info, std::move(data)});
    }
    return out;
}

struct Decoded {
    std::shared_ptr<FrameTable> frames;
    int64_t bytes = 0;
    vk::Error err;
};

Decoded decodeRing(const std::vector<ringSource>& srcs, vk::ByteOrder order) {
    Decoded d{std::make_shared<FrameTable>(), 0, {}};
    vk::FrameBuffer buffer;
    for (const ringSource& s : srcs) {
        auto [frame, err] = vk::DecodeFrame(s.data.span(), buffer, order);
        if (err) return {nullptr, 0, err};
        // A repeated location is still decoded (later frames build on the
        // buffer) but stored once.
        if (d.frames->count(s.info.FrameContainerLoc)) continue;
        auto cf = std::make_shared<CachedFrame>();
        const size_t n = static_cast<size_t>(frame.Width * frame.Height);
        cf->Pixels.assign(buffer.Pixels.begin(), buffer.Pixels.begin() + static_cast<std::ptrdiff_t>(n));
        if (frame.HasDepth)
            cf->Z.emplace(buffer.ZPixels.begin(), buffer.ZPixels.begin() + static_cast<std::ptrdiff_t>(n));
        cf->Width = frame.Width, cf->Height = frame.Height;
        cf->Camera = std::make_shared<CameraPose>(
            CameraPose{static_cast<double>(s.info.PosX16), static_cast<double>(s.info.PosZ16),
                       static_cast<double>(s.info.PosY16), static_cast<double>(s.info.AxisX8 & 0xFF)});
        cf->ID = NextDrawID();
        d.bytes += static_cast<int64_t>(n) * (frame.HasDepth ? 2 : 1);
        d.frames->emplace(s.info.FrameContainerLoc, std::move(cf));
    }
    return d;
}

} // namespace

// A background decode. The job writes its result, then signals; the cache
// reads the result only after seeing the signal.
struct ringJob {
    cachedRing* ring = nullptr;
    Decoded result;

    bool finished() {
        std::lock_guard lock(mu);
        return done;
    }
    void wait() {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return done; });
    }
    void finish(Decoded d) {
        std::lock_guard lock(mu);
        result = std::move(d);
        done = true;
        cv.notify_all();
    }

private:
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
};

std::unique_ptr<RingCache> NewRingCache(std::shared_ptr<const vk::Set> set) {
    return std::make_unique<RingCache>(std::move(set));
}

RingCache::RingCache(std::shared_ptr<const vk::Set> set) : Set(std::move(set)) {
    auto add = [&](const vk::FrameRegister& reg) {
        auto ring = std::make_unique<cachedRing>();
        ring->Register = &reg;
        index[&reg] = ring.get();
        rings.push_back(std::move(ring));
    };
    if (!Set) return;
    for (const vk::Scene& scene : Set->Scenes)
        for (const vk::FrameRegister& reg : scene.Turns) add(reg);
    for (const vk::Transition& t : Set->Transitions)
        for (const vk::FrameRegister& reg : t.FrameRegisters) add(reg);
}

// Running jobs hold their own sources and record; they end by themselves and
// their results are never adopted.
RingCache::~RingCache() = default;

cachedRing* RingCache::find(const vk::FrameRegister* reg) const {
    auto it = index.find(reg);
    return it == index.end() ? nullptr : it->second;
}

bool RingCache::NeedsDecode(const vk::FrameRegister* reg) const {
    const cachedRing* ring = find(reg);
    return ring && !ring->Frames;
}

void RingCache::collect() {
    std::vector<std::shared_ptr<ringJob>> running;
    for (auto& job : jobs) {
        if (job->finished())
            adopt(*job);
        else
            running.push_back(job);
    }
    jobs = std::move(running);
}

void RingCache::adopt(const ringJob& job) {
    if (job.result.err) {
        job.ring->failed = true;
        return;
    }
    if (job.ring->Frames) return;
    store(*job.ring, job.result.frames, job.result.bytes);
}

void RingCache::store(cachedRing& ring, FrameTablePtr frames, int64_t bytes) {
    stamp(ring);
    ring.Frames = std::move(frames);
    ring.Bytes = bytes;
    decodedBytes += bytes;
    evict();
}

void RingCache::evict() {
    if (decodedBytes <= Budget) return;
    std::vector<cachedRing*> held;
    for (auto& r : rings)
        if (r->Frames) held.push_back(r.get());
    if (held.size() < 2) return;
    std::stable_sort(held.begin(), held.end(),
                     [](const cachedRing* a, const cachedRing* b) { return a->Used < b->Used; });
    for (cachedRing* r : held) {
        if (decodedBytes <= Budget) break;
        if (r->Used == clock) continue; // the ring in use stays
        decodedBytes -= r->Bytes;
        r->Frames.reset();
        r->Bytes = 0;
    }
}

bool RingCache::Prefetch(const vk::FrameRegister* reg) {
    collect();
    cachedRing* ring = find(reg);
    if (!ring || ring->Frames || ring->failed) return false;
    for (auto& job : jobs)
        if (job->ring == ring) return true;
    if (Background && jobs.size() < kMaxJobs) {
        auto job = std::make_shared<ringJob>();
        job->ring = ring;
        jobs.push_back(job);
        // The thread owns copies of its sources (which share the set file's
        // bytes) and the job record; it touches nothing else.
        const vk::ByteOrder order = Set->File ? Set->File->Order : vk::ByteOrder::Little;
        std::thread([job, srcs = sources(*Set, *reg), order] {
            job->finish(decodeRing(srcs, order));
        }).detach();
    }
    return true;
}

PeekResult RingCache::Peek(const vk::FrameRegister* reg) {
    collect();
    cachedRing* ring = find(reg);
    if (!ring) return {std::make_shared<const FrameTable>(), true};
    return {ring->Frames, ring->Frames != nullptr};
}

vk::Result<FrameTablePtr> RingCache::Ensure(const vk::FrameRegister* reg) {
    cachedRing* ring = find(reg);
    if (!ring) return {std::make_shared<const FrameTable>(), {}};
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if ((*it)->ring != ring) continue;
        std::shared_ptr<ringJob> job = *it;
        jobs.erase(it);
        job->wait();
        adopt(*job);
        break;
    }
    stamp(*ring);
    if (ring->Frames) return {ring->Frames, {}};
    ++foregroundDecodes;
    Decoded d = decodeRing(sources(*Set, *reg), Set->File ? Set->File->Order : vk::ByteOrder::Little);
    if (d.err) return {nullptr, d.err};
    ring->Frames = d.frames;
    ring->Bytes = d.bytes;
    decodedBytes += d.bytes;
    evict();
    return {ring->Frames, {}};
}

void RingCache::Touch(const vk::FrameRegister* reg) {
    cachedRing* ring = find(reg);
    if (ring && ring->Frames) stamp(*ring);
}

bool RingCache::valid() const {
    int64_t sum = 0;
    for (const auto& r : rings) {
        if (!r->Frames && r->Bytes != 0) return false;
        sum += r->Bytes;
    }
    return sum == decodedBytes && jobs.size() <= kMaxJobs;
}

} // namespace engine
