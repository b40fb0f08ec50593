#include "game/vk/movie_pacing.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/support/container_writer.h"

namespace {

using orvik::test::ByteWriter;
using orvik::test::ContainerWriter;

// A 16-bit coded audio container of `n` samples stepping by 1/1024.
std::string audio(int32_t rate, int n) {
    ByteWriter w;
    w.u32(0x10000).zeros(22).i16(2).i32(rate).zeros(4).u32(static_cast<uint32_t>(2 * n)).zeros(4).i32(48);
    for (int i = 0; i < n; ++i) w.u8(1);
    return w.str();
}

std::shared_ptr<const vk::File> fileOf(const ContainerWriter& w) {
    auto [f, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
    EXPECT_FALSE(err) << err.message();
    return std::make_shared<const vk::File>(std::move(f));
}

vk::MovieFrame pacing_frame(int64_t type, bool regions = false) {
    vk::MovieFrame f;
    f.Type = type;
    if (regions) f.Regions.push_back({});
    return f;
}

TEST(VkMoviePacing, IntervalPerFrame) {
    vk::MovieSegment plain;
    plain.Frames = {pacing_frame(2)};
    vk::MovieSegment still;
    still.Frames = {pacing_frame(2), pacing_frame(7)};
    vk::MovieSegment clicks;
    clicks.Frames = {pacing_frame(2, true)};
    vk::MovieSegment voiced = clicks;
    voiced.Sounds["hi"] = 3;
    vk::MovieSegment bed = still;
    bed.AudioChunks = {4};
    bed.AudioLoops = true;

    struct Case {
        const char* name;
        const vk::MovieSegment& seg;
        int64_t frames, index;
        double bed;
        double want;
    };
    const Case cases[] = {
        {"plain, first segment", plain, 10, 0, 0, 0},
        {"plain, later segment", plain, 10, 2, 0, 66},
        {"stills, 100 frames", still, 100, 0, 0, 66},
        {"stills, 2 frames", still, 2, 0, 0, 1200},
        {"stills, 10 frames", still, 10, 0, 0, 300},
        {"interactive", clicks, 5, 0, 0, 66},
        {"interactive with sounds", voiced, 5, 0, 0, 145},
        {"bed spread over frames", bed, 50, 0, 10, 200},
        {"bed, many frames", bed, 1000, 0, 10, 66},
        {"bed of no length", bed, 10, 0, 0, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::MovieSegmentInterval(c.seg, c.frames, c.index, c.bed), c.want) << c.name;
}

TEST(VkMoviePacing, OnScreenTimeWaitsForVoices) {
    ContainerWriter w;
    w.add(audio(6000, 1800)); // 300 ms
    w.gap();
    vk::MovieSegment seg;
    seg.File = fileOf(w);
    seg.MinHoldTicks = 6;
    seg.Sounds = {{"hi", 0}, {"broken", 1}};
    seg.Frames = {pacing_frame(6), pacing_frame(6), pacing_frame(6), pacing_frame(6)};
    seg.Frames[0].Sound = "HI";
    seg.Frames[1].WaitsForVoice = true; // stays until the voice has ended
    seg.Frames[2].Sound = "broken";     // does not decode: ignored
    seg.Frames[2].HoldTicks = 12;
    seg.Frames[3].WaitsForVoice = true;
    const double tick = 1000.0 / 60;
    double want = tick * 6 + tick * 6;
    want = std::max(want, 1800.0 / 6000 * 1000);
    want += tick * 12;
    want += tick * 6;
    EXPECT_EQ(vk::MovieSegmentOnScreenMS(seg), want);
}

TEST(VkMoviePacing, BedRuntimeAcrossSegments) {
    auto seg = [](bool bed, bool regions, bool through) {
        vk::MovieSegment s;
        s.MinHoldTicks = 6; // 100 ms per frame
        s.Frames = {pacing_frame(6, regions)};
        s.Frames[0].PlaysThroughRegions = through;
        if (bed) s.AudioChunks = {1};
        return s;
    };
    const double one = vk::MovieSegmentOnScreenMS(seg(false, false, false));
    vk::Movie m;
    m.Segments = {seg(true, false, false), seg(false, true, true), seg(false, false, false),
                  seg(false, true, false), seg(false, false, false), seg(true, false, false)};
    EXPECT_EQ(vk::MovieBedRuntimeMS(m, 0), 4 * one); // through segment 3, which stops at its regions
    EXPECT_EQ(vk::MovieBedRuntimeMS(m, 4), one);     // segment 5 has a bed of its own
    EXPECT_EQ(vk::MovieBedRuntimeMS(m, 5), one);     // the start's own bed counts
    EXPECT_EQ(vk::MovieBedRuntimeMS(m, 9), 0);
}

TEST(VkMoviePacing, SegmentAudioDecodesEachChunkOnce) {
    ContainerWriter w;
    w.add(audio(11025, 4));
    w.add(audio(22050, 3));
    w.gap();
    vk::MovieSegment seg;
    seg.File = fileOf(w);
    EXPECT_FALSE(vk::DecodeMovieSegmentAudio(seg).value.has_value());

    seg.AudioChunks = {0, 1, 0};
    seg.AudioLoops = true;
    auto [bed, err] = vk::DecodeMovieSegmentAudio(seg);
    ASSERT_FALSE(err) << err.message();
    ASSERT_TRUE(bed.has_value());
    EXPECT_EQ(bed->Rate, 22050);
    ASSERT_EQ(bed->Unique.size(), 2u);
    EXPECT_EQ(bed->Unique[0]->size(), 8u); // resampled to the highest rate
    ASSERT_EQ(bed->Resampled.size(), 3u);
    EXPECT_EQ(bed->Resampled[0], bed->Resampled[2]); // one shared array
    EXPECT_EQ(bed->AudioSec, 11.0 / 22050);

    for (int64_t bad : {2, 7}) {
        vk::MovieSegment broken = seg;
        broken.AudioChunks = {0, bad};
        EXPECT_EQ(vk::DecodeMovieSegmentAudio(broken).err.message(), "audio container: bad header") << bad;
    }

    // Not interactive: the bed is cut to 1.1 times what is needed.
    vk::MovieSoundtrack cut = vk::MovieSoundtrackFor(seg, *bed, 1, 0, 0);
    EXPECT_EQ(cut.SampleRate, 22050);
    EXPECT_EQ(cut.Samples.size(), static_cast<size_t>(std::ceil(1.1 * (11.0 / 22050) * 22050)));
    EXPECT_FALSE(cut.Loop);
    EXPECT_EQ(cut.Samples[8], (*bed->Unique[1])[0]);
    // Needing a second of sound: the whole bed, looping.
    vk::MovieSoundtrack looped = vk::MovieSoundtrackFor(seg, *bed, 10, 100, 0);
    EXPECT_EQ(looped.Samples.size(), 19u);
    EXPECT_TRUE(looped.Loop);
    EXPECT_EQ(vk::MovieSoundtrackFor(seg, *bed, 1, 0, 2000).Samples.size(), 19u);

    // Interactive and looping: each distinct chunk once, whatever the pace.
    seg.Frames = {pacing_frame(2, true)};
    vk::MovieSoundtrack inter = vk::MovieSoundtrackFor(seg, *bed, 10, 1e6, 1e9);
    EXPECT_EQ(inter.Samples.size(), 11u);
    EXPECT_TRUE(inter.Loop);
}

} // namespace
