#include "servers/audio/audio_rb_resampler.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/report_catcher.h"

namespace {

// Writes p_frames frames whose channel c holds p_base + frame + c / 10.
void rb_fill_ramp(AudioRBResampler& p_rb, int p_frames, float p_base = 0) {
    int channels = p_rb.get_channel_count();
    float* staging = p_rb.get_staging_buffer();
    for (int f = 0; f < p_frames; f++)
        for (int c = 0; c < channels; c++) staging[f * channels + c] = p_base + float(f) + float(c) / 10.0f;
    p_rb.write(p_frames);
}

TEST(AudioRBResampler, SetupSizesTheRingAndRefusesBadArguments) {
    AudioRBResampler rb;
    std::vector<AudioFrame> out(4, AudioFrame(9, 9));
    EXPECT_FALSE(rb.mix(out.data(), 4)); // not set up: untouched
    EXPECT_EQ(out[0].l, 9.0f);

    ASSERT_EQ(rb.setup(2, 44100, 48000, 500, 0), OK);
    EXPECT_EQ(rb.get_ring_length(), 32768);
    EXPECT_EQ(rb.get_free_frames(), 32767);
    float* first = rb.get_staging_buffer();

    orvik::test::ReportCatcher catcher;
    struct Case {
        int channels, src, target, msec, min;
    };
    const Case bad[] = {
        {3, 44100, 48000, 500, 0},   {2, 0, 48000, 500, 0},     {2, 44100, 0, 500, 0},
        {2, -5, 48000, 500, 0},      {2, 44100, 524288, 500, 0}, {2, 44100, 48000, 0, 1 << 18},
        {2, 44100, 48000, 6000, 0}, // 264600 frames
    };
    for (const Case& c : bad)
        EXPECT_EQ(rb.setup(c.channels, c.src, c.target, c.msec, c.min), ERR_INVALID_PARAMETER) << c.channels << " " << c.src;
    EXPECT_EQ(catcher.count(), std::size(bad));
    EXPECT_EQ(rb.get_ring_length(), 32768); // the earlier set-up stays
    EXPECT_EQ(rb.get_channel_count(), 2);

    // The largest ring the position can address is accepted.
    EXPECT_EQ(rb.setup(1, 44100, 44100, 0, (1 << 18) - 1), OK);
    EXPECT_EQ(rb.get_ring_length(), 1 << 18);

    // The same length and channels keep the arrays but empty the ring.
    ASSERT_EQ(rb.setup(2, 16384, 48000, 1000, 0), OK);
    first = rb.get_staging_buffer();
    rb_fill_ramp(rb, 100, 1);
    ASSERT_EQ(rb.setup(2, 22050, 48000, 1000, 0), OK);
    EXPECT_EQ(rb.get_staging_buffer(), first);
    EXPECT_EQ(rb.get_staging_buffer()[2], 0.0f);
    EXPECT_EQ(rb.get_num_of_ready_frames(), 0);

    rb.clear();
    EXPECT_EQ(rb.get_channel_count(), 0);
    EXPECT_FALSE(rb.mix(out.data(), 4));
}

TEST(AudioRBResampler, EqualRatesReadOneFrameAheadAndKeepTheFirstTwoChannels) {
    for (int channels : {1, 2, 4, 6}) {
        AudioRBResampler rb;
        ASSERT_EQ(rb.setup(channels, 44100, 44100, 0, 63), OK);
        rb_fill_ramp(rb, 40);
        EXPECT_EQ(rb.get_num_of_ready_frames(), 40);
        std::vector<AudioFrame> out(10);
        ASSERT_TRUE(rb.mix(out.data(), 10));
        for (int k = 0; k < 10; k++) {
            EXPECT_FLOAT_EQ(out[k].l, float(k + 1)) << channels;
            EXPECT_FLOAT_EQ(out[k].r, float(k + 1) + (channels == 1 ? 0.0f : 0.1f)) << channels;
        }
        EXPECT_EQ(rb.get_num_of_ready_frames(), 30);
    }
}

TEST(AudioRBResampler, ResamplesLinearlyAndFadesOutOnAnUnderrun) {
    AudioRBResampler rb;
    ASSERT_EQ(rb.setup(2, 44100, 48000, 100, 0), OK);
    rb_fill_ramp(rb, 1000);
    const uint32_t step = (44100u << 13) / 48000u;
    EXPECT_EQ(step, 7526u);
    std::vector<AudioFrame> out(200);
    ASSERT_TRUE(rb.mix(out.data(), 200));
    uint32_t pos = 0;
    for (int k = 0; k < 200; k++) {
        pos += step;
        float expect = float(pos >> 13) + float(pos & 8191) / 8192.0f;
        ASSERT_NEAR(out[k].l, expect, 1e-3) << k;
    }

    AudioRBResampler under;
    ASSERT_EQ(under.setup(2, 44100, 44100, 0, 100), OK);
    rb_fill_ramp(under, 40, 1.0f);
    std::vector<AudioFrame> tail(100, AudioFrame(5, 5));
    ASSERT_TRUE(under.mix(tail.data(), 100));
    // Output k is ring frame k + 1 (value k + 2) times (40 - k) / 40.
    EXPECT_FLOAT_EQ(tail[0].l, 2.0f);
    EXPECT_FLOAT_EQ(tail[20].l, 22.0f * 20.0f / 40.0f);
    EXPECT_FLOAT_EQ(tail[38].l, 40.0f * 2.0f / 40.0f);
    EXPECT_EQ(tail[40].l, 0.0f);
    EXPECT_EQ(tail[99].r, 0.0f);

    // An empty ring gives silence and keeps its indices.
    AudioRBResampler empty;
    ASSERT_EQ(empty.setup(2, 44100, 44100, 0, 10), OK);
    std::vector<AudioFrame> quiet(8, AudioFrame(3, 3));
    ASSERT_TRUE(empty.mix(quiet.data(), 8));
    EXPECT_EQ(quiet[7].l, 0.0f);
    EXPECT_EQ(empty.get_free_frames(), 15);
}

TEST(AudioRBResampler, WritesWrapAndRefuseAWholeRing) {
    AudioRBResampler rb;
    ASSERT_EQ(rb.setup(1, 8000, 8000, 0, 7), OK);
    ASSERT_EQ(rb.get_ring_length(), 8);
    std::vector<AudioFrame> out(8);
    rb_fill_ramp(rb, 6);
    rb.mix(out.data(), 2);
    EXPECT_EQ(rb.get_free_frames(), 3); // 4 filled
    rb_fill_ramp(rb, 3, 100);           // wraps past the end
    EXPECT_EQ(rb.get_free_frames(), 0);
    ASSERT_TRUE(rb.mix(out.data(), 7));
    EXPECT_FLOAT_EQ(out[3].l, 100.0f); // ring frame 6
    EXPECT_FLOAT_EQ(out[5].l, 102.0f); // ring frame 0 after the wrap

    orvik::test::ReportCatcher catcher;
    rb.write(8);
    rb.write(-1);
    EXPECT_EQ(catcher.count(), 2u);
}

} // namespace
