#pragma once
// The host audio queue: the runtime plays no sound itself. Every request to
// play, stop, pause or change a volume becomes an event for the host, and
// every played sound is rendered to 16-bit stereo PCM that the host fetches
// by play id. The host reports finished plays back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/audio_sink.h"
#include "game/engine/ordered.h"

namespace engine {

struct AudioEvent {
    std::string Type;  // "audio_play", "audio_stop", "audio_volume" or "audio_pause"
    uint64_t ID = 0;
    std::string Channel;
    int64_t Rate = 0;
    int64_t Samples = 0;
    bool Loop = false;
    double Volume = 0;
    bool On = false;
};

class HostAudio final : public AudioSink {
public:
    HostAudio();
    ~HostAudio() override;

    void Halt(const AudioChannel& channel) override;
    bool IsDone(const AudioChannel& channel) const override;
    std::shared_ptr<PlayHandle> Play(const AudioChannel& channel, const vk::Audio& sound,
                                     const PlayOptions& options) override;
    void SetChannelVolume(const AudioChannel& channel, double volume) override;
    void SetSuspended(bool suspended) override;

    // The host's report that a play ended; unknown ids are ignored.
    void Finish(uint64_t id);

    // The events not yet handed to the host, in the order they arose.
    std::vector<AudioEvent> TakeEvents();
    // The PCM of a play, handed over once; none when unknown or fetched.
    std::optional<std::vector<uint8_t>> TakeBuffer(uint64_t id);

private:
    struct State;
    struct hostPlay;
    // Plays hold the queue weakly: a handle kept past the queue's life only
    // marks itself done.
    std::shared_ptr<State> state;
};

} // namespace engine
