#include "game/engine/host_audio.h"

#include <cmath>
#include <gtest/gtest.h>

#include "game/vk/audio.h"

namespace {

vk::Audio tone(size_t n, float v = 0.5f) {
    vk::Audio a;
    a.SampleRate = 22050;
    a.Samples.assign(n, v);
    return a;
}

int16_t left_of(const std::vector<uint8_t>& pcm, size_t i) {
    return static_cast<int16_t>(pcm[4 * i] | (pcm[4 * i + 1] << 8));
}
int16_t right_of(const std::vector<uint8_t>& pcm, size_t i) {
    return static_cast<int16_t>(pcm[4 * i + 2] | (pcm[4 * i + 3] << 8));
}

TEST(HostAudio, PlaysStopAndOverlap) {
    engine::HostAudio audio;
    EXPECT_TRUE(audio.IsDone("voice"));  // never played

    auto first = audio.Play("sound", tone(3), {});
    auto overlap = audio.Play("sound", tone(2), {.Loop = true, .Overlap = true, .Volume = {}});
    auto second = audio.Play("sound", tone(4), {});
    EXPECT_TRUE(first->Done());
    EXPECT_FALSE(overlap->Done());  // survives the halt
    EXPECT_FALSE(audio.IsDone("sound"));

    auto events = audio.TakeEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].Type, "audio_play");
    EXPECT_EQ(events[0].ID, 1u);
    EXPECT_EQ(events[0].Rate, 22050);
    EXPECT_EQ(events[0].Samples, 3);
    EXPECT_EQ(events[1].ID, 2u);
    EXPECT_TRUE(events[1].Loop);
    EXPECT_EQ(events[2].Type, "audio_stop");  // the first play stops before the third starts
    EXPECT_EQ(events[2].ID, 1u);
    EXPECT_EQ(events[3].ID, 3u);
    EXPECT_EQ(events[3].Volume, 0);

    audio.Halt("sound");
    EXPECT_TRUE(second->Done());
    EXPECT_FALSE(overlap->Done());
    EXPECT_TRUE(audio.IsDone("sound"));  // an overlapping play never keeps a channel busy

    audio.TakeEvents();
    audio.Finish(3);  // already stopped: nothing
    audio.Finish(99);
    audio.Finish(2);
    EXPECT_TRUE(overlap->Done());
    EXPECT_TRUE(audio.TakeEvents().empty());

    second->Stop();  // stopping twice sends a second event
    ASSERT_EQ(audio.TakeEvents().size(), 1u);
}

TEST(HostAudio, RendersVolumeAndPanIntoPcm) {
    engine::HostAudio audio;
    audio.Play("sound", tone(2, 1.0f), {});
    audio.Play("voice", tone(2, 1.0f), {.Volume = 3.0});
    audio.Play("theme", tone(2, 1.0f), {.Volume = 0.5, .Pan = NAN});
    audio.Play("sound", tone(2, 1.0f), {.Overlap = true, .Volume = {}, .Pan = -1});

    auto full = audio.TakeBuffer(1);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->size(), 8u);
    EXPECT_EQ(left_of(*full, 0), right_of(*full, 0));  // centred
    EXPECT_EQ(*audio.TakeBuffer(2), *full);         // a volume above 1 renders as 1
    auto half = audio.TakeBuffer(3);
    EXPECT_EQ(left_of(*half, 1), right_of(*half, 1));  // NaN pan plays centred
    EXPECT_LT(left_of(*half, 1), left_of(*full, 1));
    auto left = audio.TakeBuffer(4);
    EXPECT_EQ(left_of(*left, 0), 32767);
    EXPECT_EQ(right_of(*left, 0), 0);
    EXPECT_FALSE(audio.TakeBuffer(4));  // handed over once
}

TEST(HostAudio, VolumeAndPauseEvents) {
    engine::HostAudio audio;
    audio.SetChannelVolume("theme", 0.25);
    audio.SetSuspended(true);
    auto events = audio.TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Type, "audio_volume");
    EXPECT_EQ(events[0].Channel, "theme");
    EXPECT_EQ(events[0].Volume, 0.25);
    EXPECT_EQ(events[0].ID, 0u);
    EXPECT_EQ(events[1].Type, "audio_pause");
    EXPECT_TRUE(events[1].On);
    EXPECT_EQ(events[1].ID, 0u);
}

TEST(HostAudio, HandleOutlivesQueue) {
    std::shared_ptr<engine::PlayHandle> h;
    {
        engine::HostAudio audio;
        h = audio.Play("sound", tone(1), {});
    }
    h->Stop();
    EXPECT_TRUE(h->Done());
}

} // namespace
