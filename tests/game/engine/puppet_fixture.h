#pragma once
// A hub with a conversation file served from memory: lines with and
// without voices, an animation, idle lines and a boot script, in a real
// puppet file built by the shared writer. Tasks are pumped with an
// explicit clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/host_audio.h"
#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/asset_files.h"
#include "tests/support/audio_writer.h"
#include "tests/support/puppet_writer.h"
#include "tests/support/script_assembler.h"

namespace engine::test {

using orvik::test::ByteOrder;

// A voice clip of `seconds` at 1000 samples a second.
inline std::string VoiceClip(double seconds) {
    return orvik::test::audio_literal8(1000, std::string(static_cast<size_t>(seconds * 1000), '\x10'));
}

// "marina.pup": "Hello" (2.5 s voice, animation of 3 frames), "Long" (no
// voice, 30 characters), "Star" (raw "*aside"), "Idle 3" and "idle 1" (1 s
// voices), "Bye" (no animation, stance 2); idle timer 1 runs 60..120 ticks.
inline std::string MarinaPuppet(ByteOrder order = ByteOrder::Little) {
    orvik::test::PuppetWriter w(order);
    const int boot = w.add(orvik::test::AssembleScript("code hello()\n return 1\nendcode"));
    const int talk = w.add(orvik::test::AssembleScript("code talk()\n return 2\nendcode"));
    const int hello = w.add(VoiceClip(2.5));
    const int idle = w.add(VoiceClip(1));
    const int anim = w.add(orvik::test::PuppetAnimation(order, {{{0, 10, 20}}, {{1, 11, 21}}, {{2, 12, 22}}}));
    const int still = w.add(orvik::test::PuppetAnimation(order, {{{5, 1, 2}}}));
    w.line({"Hello", "Hello there", 1, hello, anim})
        .line({"Long", "abcdefghijklmnopqrstuvwxyz1234", 0, -1, still})
        .line({"Star", "*aside", 0, -1, 0})
        .line({"Idle 3", "mumble", 0, idle, 0})
        .line({"idle 1", "hum", 0, idle, 0})
        .line({"Bye", "Bye now", 2, -1, 0});
    w.script("talk", talk).script("boot script", boot);
    w.idle(0, 60, 120);
    return w.build();
}

struct PuppetHub {
    std::map<std::string, std::string> files{{"marina.pup", MarinaPuppet()}};
    std::shared_ptr<HostAudio> audio = std::make_shared<HostAudio>();
    std::unique_ptr<Session> s;
    LogLines log;
    double now = 0;
    std::map<uint64_t, std::string> channels; // of the plays seen

    PuppetHub() {
        s = NewSession(
            [this](const std::string& name) {
                auto it = files.find(name);
                if (it == files.end()) return vk::Result<vk::Bytes>{};
                return vk::Result<vk::Bytes>{vk::Bytes::Copy(it->second), {}};
            },
            audio);
        s->Dispatch.Log = log.sink();
    }
    PuppetController& ctrl() { return *s->PuppetCtrl; }
    // Pumps at `t` ms (the clock never goes back).
    void at(double t) {
        now = t;
        s->Pump(false, 0, t);
    }
    // Pumps every `step` ms up to `t`.
    void runTo(double t, double step = 10) {
        while (now + step <= t) at(now + step);
        at(t);
    }
    // The channels of the audio events since the last call, as "play voice".
    std::vector<std::string> audioEvents() {
        std::vector<std::string> out;
        for (const AudioEvent& e : audio->TakeEvents()) {
            if (e.Type == "audio_play") channels[e.ID] = e.Channel;
            if (e.Type == "audio_play" || e.Type == "audio_stop") {
                out.push_back(e.Type.substr(6) + " " + channels[e.ID]);
            }
        }
        return out;
    }
};

} // namespace engine::test
