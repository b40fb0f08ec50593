// Players driven by scripts on the main thread while the dummy driver's own
// thread mixes them: requests, stream and bus changes and leaving the tree
// must never let the mix thread see a half-changed player or a freed one
// (AddressSanitizer watches).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "servers/audio/audio_driver_dummy.h"
#include "tests/scene/audio/audio_player_fixture.h"

using namespace orvik::test;

namespace {

class AudioStreamPlayerThreadTest : public SceneTreeTest {
protected:
    AudioDriver* dummy = nullptr;
    AudioServer* server = nullptr;

    void SetUp() override {
        SceneTreeTest::SetUp();
        ensure_audio_scene_setup();
        dummy = AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1);
        ASSERT_EQ(dummy->init(), OK);
        dummy->set_singleton();
        server = memnew(AudioServer);
        server->init(); // the dummy driver's thread starts mixing
    }
    void TearDown() override {
        SceneTreeTest::TearDown();
        server->finish();
        memdelete(server);
    }
};

TEST_F(AudioStreamPlayerThreadTest, RequestsAndChangesFromTheMainThreadWhileTheDriverMixes) {
    server->add_bus();
    server->set_bus_name(1, "Sfx");
    Ref<AudioStreamSample> clips[] = {constant_sample(2000, 8000, 8000), sine_sample(30000, 440.0, 0.5),
                                      constant_sample(1, 100, 100)};
    AudioStreamPlayer* players[4];
    for (int i = 0; i < 4; i++) {
        players[i] = memnew(AudioStreamPlayer);
        root()->add_child(players[i]);
    }
    const uint64_t mixed_before = server->get_mix_frames();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    for (int round = 0; std::chrono::steady_clock::now() < until; round++) {
        AudioStreamPlayer* p = players[round % 4];
        switch (round % 7) {
        case 0:
            p->set_stream(clips[round % 3]);
            break;
        case 1:
            p->play(0.01f * float(round % 5));
            break;
        case 2:
            p->stop();
            break;
        case 3:
            p->seek(0.2f);
            break;
        case 4:
            p->set_bus(round % 2 ? "Sfx" : "Nowhere");
            break;
        case 5:
            p->set_volume_db(float(-(round % 30)));
            p->set_stream_paused(round % 3 == 0);
            break;
        default:
            // Leaving the tree takes the player out of the mix before it is freed.
            root()->remove_child(p);
            memdelete(p);
            players[round % 4] = memnew(AudioStreamPlayer);
            root()->add_child(players[round % 4]);
            break;
        }
        tree->idle(0.001f);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_GT(server->get_mix_frames(), mixed_before) << "the driver's thread mixed meanwhile";
}

} // namespace
