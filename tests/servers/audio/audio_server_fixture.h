#pragma once

// A started audio server on a driver whose mix thread is the test itself,
// with a source that feeds constant frames and a scaling effect.

#include <gtest/gtest.h>

#include <vector>

#include "core/os/os.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio_server.h"
#include "servers/register_server_types.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace orvik::test {

// The server classes, registered once per program.
inline void ensure_server_types() {
    static bool done = [] {
        register_server_types();
        return true;
    }();
    (void)done;
}

// A driver whose mix thread is the test itself: pull() asks for frames.
struct PullDriver : AudioDriver {
    SpeakerMode mode = SPEAKER_MODE_STEREO;
    const char* get_name() const override { return "Pull"; }
    Error init() override { return OK; }
    void start() override {}
    int get_mix_rate() const override { return 44100; }
    SpeakerMode get_speaker_mode() const override { return mode; }
    void lock() override {}
    void unlock() override {}
    void finish() override {}
    std::vector<int32_t> pull(int p_frames) {
        std::vector<int32_t> out(size_t(p_frames) * 2 * (int(mode) + 1), 7);
        audio_server_process(p_frames, out.data());
        return out;
    }
};

// Feeds constant frames into named buses on every step while enabled.
struct Feeder {
    AudioServer* server = nullptr;
    StringName bus;
    AudioFrame value;
    bool enabled = true;
    static void mix(void* p_self) {
        Feeder* self = static_cast<Feeder*>(p_self);
        if (!self->enabled) return;
        int index = self->server->thread_find_bus_index(self->bus);
        AudioFrame* buf = self->server->thread_get_channel_mix_buffer(index, 0);
        for (int i = 0; i < self->server->thread_get_mix_buffer_size(); i++) buf[i] += self->value;
    }
};

struct ScaleInstance : AudioEffectInstance {
    float factor = 2.0f;
    bool silence = false;
    int calls = 0;
    void process(const AudioFrame* p_src, AudioFrame* p_dst, int p_frames) override {
        calls++;
        for (int i = 0; i < p_frames; i++) p_dst[i] = p_src[i] * factor;
    }
    bool process_silence() const override { return silence; }
};

struct ScaleEffect : AudioEffect {
    bool silence = false;
    bool fail = false;
    Ref<AudioEffectInstance> instance() override {
        if (fail) return Ref<AudioEffectInstance>();
        Ref<ScaleInstance> inst;
        inst.instance();
        inst->silence = silence;
        return inst;
    }
};

class AudioServerTest : public ::testing::Test {
protected:
    PullDriver driver;
    AudioServer* server = nullptr;
    Feeder feeder;

    void SetUp() override {
        orvik::test::ensure_variant_setup();
        // A program that has an OS already (the scene tests' own) keeps it.
        if (!OS::get_singleton()) orvik::test::test_os();
        ensure_server_types();
        driver.set_singleton();
        server = memnew(AudioServer);
        server->init();
        feeder.server = server;
    }
    void TearDown() override {
        server->finish();
        memdelete(server);
        AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1)->set_singleton();
    }
    std::vector<String> names() const {
        std::vector<String> out;
        for (int i = 0; i < server->get_bus_count(); i++) out.push_back(server->get_bus_name(i));
        return out;
    }
    Ref<ScaleEffect> scale_effect() {
        Ref<ScaleEffect> fx;
        fx.instance();
        return fx;
    }
};

} // namespace orvik::test
