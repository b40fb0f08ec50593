#include "game/engine/ring_cache.h"

#include <gtest/gtest.h>
#include <set>

#include "tests/support/container_writer.h"

namespace {

using orvik::test::ByteWriter;
using orvik::test::ContainerWriter;

// A w × h frame whose rows are literal runs of `value`.
std::string literalFrame(int w, int h, uint8_t value) {
    ByteWriter f;
    f.i16(static_cast<int16_t>(h)).i16(static_cast<int16_t>(w));
    for (int r = 0; r < h; ++r) {
        f.u8(1 << 2);  // row mode 1: literal row
        for (int c = 0; c < w; ++c) f.u8(value);
    }
    return f.str();
}

vk::FrameRegister reg(std::vector<int64_t> locs) {
    vk::FrameRegister r;
    for (int64_t loc : locs) {
        vk::FrameInfo info;
        info.FrameContainerLoc = loc;
        info.PosX16 = 10, info.PosZ16 = 20, info.PosY16 = 30, info.AxisX8 = 0x1FF;
        r.Frames.push_back(info);
    }
    return r;
}

// Scene 0 turns: {1, 2, 1} and a bad frame; transition 0: nothing to decode
// and {2}; scene 1 turns: {1} and {2}. Frames are 2 × 2.
std::shared_ptr<vk::Set> makeSet() {
    ContainerWriter w;
    w.add("head");
    w.add(literalFrame(2, 2, 5));
    w.add(literalFrame(2, 2, 6));
    w.add(ByteWriter().i16(2).i16(2).u8(19 << 2).str());  // a row mode that does not exist
    auto [file, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
    EXPECT_FALSE(err) << err.message();
    auto set = std::make_shared<vk::Set>();
    set->File = std::make_shared<const vk::File>(std::move(file));
    set->Scenes.resize(2);
    set->Scenes[0].Turns = {reg({1, 2, 1}), reg({3})};
    set->Scenes[1].Turns = {reg({1}), reg({2})};
    set->Transitions.resize(1);
    set->Transitions[0].FrameRegisters = {reg({0, 0}), reg({2})};
    return set;
}

TEST(RingCache, EnsureDecodesOncePerLocation) {
    auto set = makeSet();
    auto cache = engine::NewRingCache(set);
    const vk::FrameRegister* turn = &set->Scenes[0].Turns[0];
    EXPECT_TRUE(cache->NeedsDecode(turn));
    auto [frames, err] = cache->Ensure(turn);
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_EQ(cache->DecodedBytes(), 8);
    const engine::CachedFrame& f = *frames->at(1);
    EXPECT_EQ(f.Pixels, (std::vector<uint8_t>{5, 5, 5, 5}));
    EXPECT_FALSE(f.Z);
    EXPECT_EQ(f.Camera->X, 10);
    EXPECT_EQ(f.Camera->Y, 20);
    EXPECT_EQ(f.Camera->Z, 30);
    EXPECT_EQ(f.Camera->Deg, 0xFF);
    EXPECT_NE(f.ID, frames->at(2)->ID);
    EXPECT_NE(f.ID, 0u);
    EXPECT_FALSE(cache->NeedsDecode(turn));

    auto [empty, e2] = cache->Ensure(&set->Transitions[0].FrameRegisters[0]);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(cache->DecodedBytes(), 8);

    vk::FrameRegister stranger;
    auto peek = cache->Peek(&stranger);
    EXPECT_TRUE(peek.ready);
    EXPECT_TRUE(peek.frames->empty());
    EXPECT_FALSE(cache->Prefetch(&stranger));
    EXPECT_TRUE(cache->valid());
}

TEST(RingCache, PrefetchRunsAtMostTwoJobs) {
    auto set = makeSet();
    auto cache = engine::NewRingCache(set);
    const vk::FrameRegister* a = &set->Scenes[0].Turns[0];
    const vk::FrameRegister* b = &set->Scenes[1].Turns[0];
    const vk::FrameRegister* c = &set->Scenes[1].Turns[1];
    EXPECT_TRUE(cache->Prefetch(a));  // background off: nothing starts, still to do
    EXPECT_EQ(cache->RunningJobs(), 0u);
    cache->Background = true;
    EXPECT_TRUE(cache->Prefetch(a));
    // The job may already have ended: then the ring is decoded.
    EXPECT_TRUE(cache->Prefetch(a) || !cache->NeedsDecode(a));
    EXPECT_LE(cache->RunningJobs(), 1u);
    EXPECT_TRUE(cache->Prefetch(b) || !cache->NeedsDecode(b));
    EXPECT_LE(cache->RunningJobs(), engine::RingCache::kMaxJobs);
    cache->Prefetch(c);
    EXPECT_LE(cache->RunningJobs(), engine::RingCache::kMaxJobs);

    auto [frames, err] = cache->Ensure(a);  // waits for its job
    ASSERT_FALSE(err);
    EXPECT_EQ(frames->size(), 2u);
    EXPECT_FALSE(cache->Prefetch(a));  // decoded: nothing to wait for
    cache->Ensure(b);
    cache->Ensure(c);
    EXPECT_TRUE(cache->valid());
}

TEST(RingCache, FailedDecodes) {
    auto set = makeSet();
    auto cache = engine::NewRingCache(set);
    cache->Background = true;
    const vk::FrameRegister* bad = &set->Scenes[0].Turns[1];
    EXPECT_TRUE(cache->Prefetch(bad));
    auto [frames, err] = cache->Ensure(bad);  // adopts the failed job, then decodes on the spot
    EXPECT_EQ(err.message(), "frame: bad row mode 19 at row 0");
    EXPECT_FALSE(frames);
    EXPECT_FALSE(cache->Prefetch(bad));  // failed: not retried in the background
    EXPECT_FALSE(cache->Peek(bad).ready);
    EXPECT_TRUE(cache->Ensure(bad).err);  // every Ensure tries again

    // A location outside the file, or the gap, decodes from empty data.
    set->Scenes[1].Turns[0] = reg({-5});
    auto other = engine::NewRingCache(set);
    EXPECT_TRUE(other->Ensure(&set->Scenes[1].Turns[0]).err);
    EXPECT_EQ(other->DecodedBytes(), 0);
}

TEST(RingCache, EvictsLeastRecentlyUsedButNeverTheRingInUse) {
    auto set = makeSet();
    auto cache = engine::NewRingCache(set);
    cache->Budget = 9;
    const vk::FrameRegister* s1a = &set->Scenes[1].Turns[0];
    const vk::FrameRegister* s1b = &set->Scenes[1].Turns[1];
    const vk::FrameRegister* t = &set->Transitions[0].FrameRegisters[1];
    cache->Ensure(s1a);
    cache->Ensure(s1b);
    cache->Ensure(t);
    EXPECT_TRUE(cache->NeedsDecode(s1a));  // least recently used
    EXPECT_FALSE(cache->NeedsDecode(s1b));
    EXPECT_EQ(cache->DecodedBytes(), 8);

    cache->Touch(s1b);
    cache->Budget = 1;
    cache->Ensure(&set->Scenes[0].Turns[0]);  // 8 bytes alone exceed the budget
    EXPECT_EQ(cache->DecodedBytes(), 8);
    EXPECT_TRUE(cache->NeedsDecode(s1b));
    EXPECT_TRUE(cache->NeedsDecode(t));
    EXPECT_FALSE(cache->NeedsDecode(&set->Scenes[0].Turns[0]));
    EXPECT_TRUE(cache->valid());
}

} // namespace
