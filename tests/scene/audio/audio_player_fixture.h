#pragma once

// A scene tree with a started audio server whose driver's mix thread is the
// test itself (PullDriver), and builders of 16-bit stereo samples: the
// layout in which the game's sound reaches the engine.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scene/audio/audio_stream_player.h"
#include "scene/resources/audio_stream_sample.h"
#include "tests/scene/scene_fixture.h"
#include "tests/servers/audio/audio_server_fixture.h"

namespace orvik::test {

// A 16-bit stereo clip at 44100 Hz made of the given frames (left, right).
inline Ref<AudioStreamSample> stereo16_sample(const std::vector<std::pair<int16_t, int16_t>>& p_frames) {
    PoolVector<uint8_t> bytes;
    bytes.resize(int(p_frames.size() * 4));
    if (!p_frames.empty()) {
        PoolVector<uint8_t>::Write w = bytes.write();
        for (size_t i = 0; i < p_frames.size(); i++) {
            int16_t lr[2] = {p_frames[i].first, p_frames[i].second};
            memcpy(w.ptr() + i * 4, lr, 4); // little-endian, as the machine
        }
    }
    Ref<AudioStreamSample> sample;
    sample.instance();
    sample->set_format(AudioStreamSample::FORMAT_16_BITS);
    sample->set_stereo(true);
    sample->set_mix_rate(44100);
    sample->set_data(bytes);
    return sample;
}

// The same value on every frame.
inline Ref<AudioStreamSample> constant_sample(int p_frames, int16_t p_left, int16_t p_right) {
    return stereo16_sample(std::vector<std::pair<int16_t, int16_t>>(size_t(p_frames), {p_left, p_right}));
}

// A sine of the amplitude (0..1) and frequency, the same on both sides.
inline Ref<AudioStreamSample> sine_sample(int p_frames, double p_frequency, double p_amplitude) {
    std::vector<std::pair<int16_t, int16_t>> frames(static_cast<size_t>(p_frames));
    for (int i = 0; i < p_frames; i++) {
        int16_t v =
            int16_t(std::lround(32767.0 * p_amplitude * std::sin(2.0 * M_PI * p_frequency * i / 44100.0)));
        frames[size_t(i)] = {v, v};
    }
    return stereo16_sample(frames);
}

// Logs the names bound to the "finished" signals it is connected to.
class FinishedLog : public Object {
    ORVCLASS(FinishedLog, Object);

public:
    std::vector<std::string> names;
    void _finished(const String& p_name) { names.push_back(u8(p_name)); }
    static void _bind_methods() { ClassDB::bind_method("_finished", &FinishedLog::_finished); }
};

// The scene set-up plus the server classes, once per program.
inline void ensure_audio_scene_setup() {
    static bool done = [] {
        ensure_scene_setup();
        ensure_server_types();
        ClassDB::register_class<FinishedLog>();
        return true;
    }();
    (void)done;
}

class AudioPlayerTest : public SceneTreeTest {
protected:
    PullDriver driver;
    AudioServer* server = nullptr;
    FinishedLog* finished = nullptr;

    void SetUp() override {
        SceneTreeTest::SetUp();
        ensure_audio_scene_setup();
        driver.set_singleton();
        server = memnew(AudioServer);
        server->init();
        finished = memnew(FinishedLog);
    }
    void TearDown() override {
        // The players leave the tree (and the mix) before the server goes.
        SceneTreeTest::TearDown();
        memdelete(finished);
        server->finish();
        memdelete(server);
        AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1)->set_singleton();
    }

    // A player in the tree with the stream; its "finished" is logged by name.
    AudioStreamPlayer* add_player(const Ref<AudioStream>& p_stream, const char* p_name = "player") {
        AudioStreamPlayer* player = memnew(AudioStreamPlayer);
        player->set_name(p_name);
        player->set_stream(p_stream);
        root()->add_child(player);
        Vector<Variant> binds;
        binds.push_back(String(p_name));
        player->connect("finished", finished, "_finished", binds);
        return player;
    }

    // One mix step of the master's channel pair as floats (20 significant bits).
    std::vector<AudioFrame> step(int p_pair = 0) {
        const int pairs = int(driver.mode) + 1;
        std::vector<int32_t> out = driver.pull(server->thread_get_mix_buffer_size());
        std::vector<AudioFrame> frames;
        for (size_t f = 0; f < out.size() / size_t(2 * pairs); f++) {
            const int32_t* at = &out[f * size_t(2 * pairs) + size_t(2 * p_pair)];
            frames.push_back(AudioFrame(float(at[0] / 2048) / 1048575.0f, float(at[1] / 2048) / 1048575.0f));
        }
        return frames;
    }

    // The tree's idle step, which gives players their internal process.
    void frame() { tree->idle(0.016f); }
};

} // namespace orvik::test
