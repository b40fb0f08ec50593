#include "servers/audio_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"
#include "tests/servers/audio/audio_server_fixture.h"

namespace {

using orvik::test::AudioServerTest;
using orvik::test::Feeder;
using orvik::test::ScaleEffect;
using orvik::test::ScaleInstance;

TEST_F(AudioServerTest, BusesGetUniqueNamesAndKeepTheMasterFirst) {
    EXPECT_EQ(names(), (std::vector<String>{"Master"}));
    server->set_bus_count(3);
    EXPECT_EQ(names(), (std::vector<String>{"Master", "New Bus", "New Bus 2"}));
    EXPECT_EQ(String(server->get_bus_send(1)), "Master");
    server->set_bus_count(1);
    EXPECT_EQ(server->get_bus_index("New Bus"), -1);

    server->add_bus();
    server->add_bus();
    EXPECT_EQ(names(), (std::vector<String>{"Master", "New Bus", "New Bus 2"}));
    EXPECT_EQ(String(server->get_bus_send(1)), "");
    server->add_bus(0); // never before the master
    EXPECT_EQ(String(server->get_bus_name(1)), "New Bus 3");

    server->set_bus_name(1, "Master");
    EXPECT_EQ(String(server->get_bus_name(1)), "Master 2");
    server->set_bus_name(0, "Other");
    EXPECT_EQ(String(server->get_bus_name(0)), "Master");
    server->set_bus_name(3, "New Bus");
    EXPECT_EQ(String(server->get_bus_name(3)), "New Bus 3");
    EXPECT_EQ(server->get_bus_index("New Bus 3"), 3);

    // names: Master, Master 2, New Bus, New Bus 3
    server->move_bus(1, 3);
    EXPECT_EQ(names(), (std::vector<String>{"Master", "New Bus", "Master 2", "New Bus 3"}));
    server->move_bus(3, 1);
    EXPECT_EQ(names(), (std::vector<String>{"Master", "New Bus 3", "New Bus", "Master 2"}));

    orvik::test::ReportCatcher catcher;
    server->remove_bus(0);
    server->move_bus(0, 1);
    server->set_bus_count(256);
    server->get_bus_volume_db(9);
    EXPECT_EQ(catcher.count(), 4u);
    EXPECT_EQ(server->get_bus_count(), 4);
    server->set_bus_count(255);
    EXPECT_EQ(server->get_bus_count(), 255);
    server->remove_bus(1);
    EXPECT_EQ(server->get_bus_index("New Bus 3"), -1);
}

TEST_F(AudioServerTest, SamplesBecomeTwentyBitIntegersShiftedLeft) {
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {
        {1.0f, 2147481600},   {1.5f, 2147481600}, {-1.5f, -2147481600},
        {0.5f, int32_t(uint32_t(int32_t(0.5f * 1048575.0f)) << 11)},
        {-0.5f, -int32_t(uint32_t(int32_t(0.5f * 1048575.0f)) << 11)},
        {0.0f, 0},
    };
    server->add_callback(&Feeder::mix, &feeder);
    for (const Case& c : cases) {
        feeder.value = AudioFrame(c.in, -c.in);
        std::vector<int32_t> out = driver.pull(1024);
        EXPECT_EQ(out[0], c.out) << c.in;
        EXPECT_EQ(out[2047], c.in == 0 ? 0 : (c.out == 2147481600 ? -2147481600 : -c.out)) << c.in;
    }
    // A source gone wrong is heard as silence, not as a full-scale click.
    feeder.value = AudioFrame(std::nanf(""), -std::nanf(""));
    std::vector<int32_t> out = driver.pull(1024);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    server->remove_callback(&Feeder::mix, &feeder);
}

TEST_F(AudioServerTest, DriverRequestsNeedNotAlignWithTheStep) {
    std::vector<uint64_t> frames;
    for (int i = 0; i < 4; i++) {
        driver.pull(512);
        frames.push_back(server->get_mix_frames());
    }
    EXPECT_EQ(frames, (std::vector<uint64_t>{1024, 1024, 2048, 2048}));
    driver.pull(3000); // 3000 frames: three more steps, 72 frames left over
    EXPECT_EQ(server->get_mix_frames(), 5u * 1024);
    driver.pull(72);
    EXPECT_EQ(server->get_mix_frames(), 5u * 1024);
    driver.pull(1);
    EXPECT_EQ(server->get_mix_frames(), 6u * 1024);
}

TEST_F(AudioServerTest, SendsSoloAndMuteRouteTheSound) {
    server->set_bus_count(4); // Master, New Bus, New Bus 2, New Bus 3
    feeder.bus = "New Bus 2";
    feeder.value = AudioFrame(0.25f, 0.25f);
    server->add_callback(&Feeder::mix, &feeder);
    server->set_bus_volume_db(2, AudioServer::linear_to_db(2.0f));

    struct Case {
        const char* send;
        int solo_bus; // -1 for none
        int mute_bus;
        float master;
    };
    const Case cases[] = {
        {"New Bus", -1, -1, 0.5f},    // through bus 1
        {"New Bus 3", -1, -1, 0.5f},  // a higher bus routes to the master
        {"nowhere", -1, -1, 0.5f},    // so does a missing one
        {"New Bus", -1, 1, 0.0f},     // muted on the way
        {"New Bus", 2, -1, 0.5f},     // soloed: its route plays
        {"New Bus", 3, -1, 0.0f},     // another bus soloed: silent
    };
    for (const Case& c : cases) {
        server->set_bus_send(2, c.send);
        for (int b = 0; b < 4; b++) {
            server->set_bus_solo(b, b == c.solo_bus);
            server->set_bus_mute(b, b == c.mute_bus);
        }
        std::vector<int32_t> out = driver.pull(1024);
        EXPECT_NEAR(double(out[100]) / 2147481600.0, c.master, 1e-5) << c.send << " " << c.solo_bus;
    }
    // A bus silenced by another's solo stays active while it is fed; its peak is after the gain.
    EXPECT_TRUE(server->is_bus_channel_active(2, 0));
    EXPECT_LT(server->get_bus_peak_volume_left_db(2, 0), -199.0f);
    server->set_bus_solo(3, false);
    driver.pull(1024);
    EXPECT_NEAR(server->get_bus_peak_volume_left_db(2, 0), AudioServer::linear_to_db(0.5f), 1e-3);
    EXPECT_EQ(server->thread_find_bus_index("nowhere"), 0);
    EXPECT_EQ(server->read_output_peak_db(), 0.0f);
    server->remove_callback(&Feeder::mix, &feeder);
}

TEST_F(AudioServerTest, AnUnfedChannelSwitchesOffAfterTheDisableTime) {
    feeder.bus = "Master";
    feeder.value = AudioFrame(0.5f, 0.5f);
    server->add_callback(&Feeder::mix, &feeder);
    driver.pull(1024);
    EXPECT_TRUE(server->is_bus_channel_active(0, 0));
    feeder.enabled = false;
    int steps = 0;
    while (server->is_bus_channel_active(0, 0) && steps < 1000) {
        driver.pull(1024);
        steps++;
    }
    // 2 s at 44100 Hz is 88200 frames: the step after that many silent frames switches it off.
    EXPECT_EQ(steps, 88200 / 1024 + 1);
    EXPECT_EQ(server->get_bus_peak_volume_left_db(0, 0), -200.0f);
    std::vector<int32_t> out = driver.pull(1024);
    EXPECT_EQ(out[5], 0);
    server->remove_callback(&Feeder::mix, &feeder);
}

TEST_F(AudioServerTest, EffectChainsRunInOrderAndRestartOnChange) {
    feeder.bus = "Master";
    feeder.value = AudioFrame(0.125f, 0.125f);
    server->add_callback(&Feeder::mix, &feeder);
    Ref<ScaleEffect> fx = scale_effect();
    server->add_bus_effect(0, fx, 5); // beyond the chain: appended
    server->add_bus_effect(0, fx);
    EXPECT_EQ(server->get_bus_effect_count(0), 2);
    EXPECT_TRUE(server->is_bus_effect_enabled(0, 0));
    std::vector<int32_t> out = driver.pull(1024);
    EXPECT_NEAR(double(out[0]) / 2147481600.0, 0.5, 1e-5);

    Ref<AudioEffectInstance> first = server->get_bus_effect_instance(0, 0);
    server->set_bus_effect_enabled(0, 1, false);
    out = driver.pull(1024);
    EXPECT_NEAR(double(out[0]) / 2147481600.0, 0.25, 1e-5);
    EXPECT_EQ(server->get_bus_effect_instance(0, 0), first); // disabling keeps the instances

    server->set_bus_bypass_effects(0, true);
    out = driver.pull(1024);
    EXPECT_NEAR(double(out[0]) / 2147481600.0, 0.125, 1e-5);
    server->set_bus_bypass_effects(0, false);

    // An effect without an instance lets the sound through.
    Ref<ScaleEffect> broken = scale_effect();
    broken->fail = true;
    server->add_bus_effect(0, broken, 0);
    EXPECT_NE(server->get_bus_effect_instance(0, 1), first); // every instance replaced
    EXPECT_TRUE(server->get_bus_effect_instance(0, 0).is_null());
    out = driver.pull(1024);
    EXPECT_NEAR(double(out[0]) / 2147481600.0, 0.25, 1e-5);

    server->swap_bus_effects(0, 0, 2);
    EXPECT_FALSE(server->is_bus_effect_enabled(0, 0));
    EXPECT_TRUE(server->is_bus_effect_enabled(0, 2));
    server->remove_bus_effect(0, 0);
    server->remove_bus_effect(0, 0);
    EXPECT_EQ(server->get_bus_effect_count(0), 1);

    orvik::test::ReportCatcher catcher;
    server->add_bus_effect(0, Ref<AudioEffect>());
    server->remove_bus_effect(0, 4);
    server->swap_bus_effects(0, 0, 3);
    EXPECT_EQ(catcher.count(), 3u);
    EXPECT_EQ(server->get_bus_effect_count(0), 1);
    server->remove_callback(&Feeder::mix, &feeder);
}

TEST_F(AudioServerTest, OnlySilenceProcessingEffectsRunOnAnInactiveChannel) {
    Ref<ScaleEffect> plain = scale_effect();
    Ref<ScaleEffect> capture = scale_effect();
    capture->silence = true;
    server->add_bus_effect(0, plain);
    server->add_bus_effect(0, capture);
    driver.pull(2048);
    EXPECT_FALSE(server->is_bus_channel_active(0, 0));
    Ref<ScaleInstance> plain_inst = server->get_bus_effect_instance(0, 0);
    Ref<ScaleInstance> capture_inst = server->get_bus_effect_instance(0, 1);
    EXPECT_EQ(plain_inst->calls, 0);
    EXPECT_EQ(capture_inst->calls, 2);
}

TEST_F(AudioServerTest, SurroundModesGiveEveryBusMorePairs) {
    server->set_bus_count(2);
    driver.mode = AudioDriver::SPEAKER_SURROUND_51;
    std::vector<int32_t> out = driver.pull(16);
    EXPECT_EQ(server->get_bus_channels(1), 3);
    EXPECT_EQ(out.size(), 16u * 6);
    EXPECT_EQ(out[15 * 6 + 5], 0); // inactive pairs write zeros, not leave the buffer
    driver.mode = AudioDriver::SPEAKER_MODE_STEREO;
    driver.pull(16);
    EXPECT_EQ(server->get_bus_channels(1), 1);
}

TEST_F(AudioServerTest, MixingWithoutBusesReportsAndLeavesTheBuffer) {
    server->finish();
    int32_t buffer[4] = {7, 7, 7, 7};
    orvik::test::ReportCatcher catcher;
    server->_driver_process(2, buffer);
    EXPECT_TRUE(catcher.has_message_containing("AudioServer bus count is less than 1."));
    EXPECT_EQ(buffer[0], 7);
}

} // namespace

namespace {

TEST(AudioServerData, BlocksAreCountedAndFreedOnce) {
    orvik::test::ensure_variant_setup();
    AudioServer* server = memnew(AudioServer);
    const uint8_t source[50] = {1, 2, 3};
    void* a = server->audio_data_alloc(100);
    uint8_t* b = static_cast<uint8_t*>(server->audio_data_alloc(50, source));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(server->audio_data_get_total_memory_usage(), 150u);
    server->audio_data_free(a);
    EXPECT_EQ(server->audio_data_get_total_memory_usage(), 50u);
    EXPECT_EQ(server->audio_data_get_max_memory_usage(), 150u);

    orvik::test::ReportCatcher catcher;
    server->audio_data_free(a);
    int local = 0;
    server->audio_data_free(&local);
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_EQ(server->audio_data_get_total_memory_usage(), 50u);
    server->audio_data_free(b);
    EXPECT_EQ(server->audio_data_get_total_memory_usage(), 0u);
    memdelete(server);
}

} // namespace
