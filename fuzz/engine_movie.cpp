// A movie file from outside bytes, played for a bounded number of ticks,
// clicks and keys: chains, calls and returns reading back the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/engine/host_audio.h"
#include "game/engine/movie_player.h"
#include "game/engine/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every frame of play runs at most this many times.
    constexpr int kTicks = 48;
    const vk::Bytes file = vk::Bytes::Copy(std::span<const uint8_t>(data, size));
    auto audio = std::make_shared<engine::HostAudio>();
    std::unique_ptr<engine::Session> hub =
        engine::NewSession([file](const std::string&) { return vk::Result<vk::Bytes>{file, {}}; }, audio);
    std::unique_ptr<engine::MoviePlayer> player = engine::NewMoviePlayer(*hub, nullptr);
    engine::MoviePlayer* p = player.get();
    engine::Session* s = hub.get();
    hub->OnPlayMovie = [p, s](const std::string& name, std::optional<double> start) {
        return p->Play(s->Exec.Current(), name, static_cast<int64_t>(start.value_or(0)));
    };
    (void)p->Play(nullptr, "fuzz.mov", size > 0 ? data[0] % 4 : 0);
    for (int i = 0; i < kTicks; ++i) {
        const double now = 100.0 * (i + 1);
        (void)p->Tick(now);
        (void)p->Frame();
        const uint8_t b = size > 0 ? data[static_cast<size_t>(i) % size] : 0;
        (void)p->Click(b * 2.0, (b >> 1) * 1.5);
        (void)p->ClickableAt(b, b);
        if (i % 8 == 7) (void)p->Key(i % 16 == 15 ? "q" : "3", true);
        hub->Pump(true, 0, now);
        for (const engine::AudioEvent& e : audio->TakeEvents()) {
            if (e.Type == "audio_play") audio->Finish(e.ID);
        }
    }
    p->Abandon();
    hub->Close();
    return 0;
}
