#pragma once
// What the runtime sees of audio output: plays on named channels ("sound",
// "voice", "theme") and handles to them. The host audio queue is the one
// implementation.
#include <memory>
#include <optional>
#include <string>

namespace vk {
struct Audio;
}

namespace engine {

using AudioChannel = std::string;

struct PlayOptions {
    bool Loop = false;
    // The sound plays alongside the channel's other sounds instead of
    // stopping them first.
    bool Overlap = false;
    std::optional<double> Volume;  // 0..1; absent means 1
    double Pan = 0;                // -1 left .. 1 right; NaN counts as centred
};

class PlayHandle {
public:
    virtual ~PlayHandle() = default;
    virtual bool Done() const = 0;
    virtual void Stop() = 0;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Halt(const AudioChannel& channel) = 0;
    virtual bool IsDone(const AudioChannel& channel) const = 0;
    virtual std::shared_ptr<PlayHandle> Play(const AudioChannel& channel, const vk::Audio& sound,
                                             const PlayOptions& options) = 0;
    virtual void SetChannelVolume(const AudioChannel& channel, double volume) = 0;
    virtual void SetSuspended(bool suspended) = 0;
};

} // namespace engine
