#include "game/engine/host_audio.h"

#include <cmath>
#include <utility>

#include "game/vk/audio.h"

namespace engine {

struct HostAudio::State {
    uint64_t nextID = 0;
    orderedMap<std::shared_ptr<hostPlay>> entries;  // unfinished plays, in start order
    std::unordered_map<uint64_t, std::vector<uint8_t>> buffers;
    std::vector<AudioEvent> events;
};

struct HostAudio::hostPlay final : PlayHandle {
    uint64_t id = 0;
    AudioChannel channel;
    bool overlap = false;
    bool done = false;
    std::weak_ptr<State> host;

    bool Done() const override { return done; }
    void Stop() override {
        done = true;
        auto h = host.lock();
        if (!h) return;
        h->entries.Delete(std::to_string(id));
        AudioEvent e;
        e.Type = "audio_stop";
        e.ID = id;
        h->events.push_back(std::move(e));
    }
};

HostAudio::HostAudio() : state(std::make_shared<State>()) {}
HostAudio::~HostAudio() = default;

void HostAudio::Halt(const AudioChannel& channel) {
    std::vector<std::shared_ptr<hostPlay>> victims;
    state->entries.All([&](std::string_view, const std::shared_ptr<hostPlay>& p) {
        if (p->channel == channel && !p->overlap && !p->done) victims.push_back(p);
    });
    for (auto& p : victims) p->Stop();
}

bool HostAudio::IsDone(const AudioChannel& channel) const {
    bool busy = false;
    state->entries.All([&](std::string_view, const std::shared_ptr<hostPlay>& p) {
        if (p->channel == channel && !p->overlap && !p->done) busy = true;
    });
    return !busy;
}

std::shared_ptr<PlayHandle> HostAudio::Play(const AudioChannel& channel, const vk::Audio& sound,
                                            const PlayOptions& options) {
    if (!options.Overlap) Halt(channel);
    auto play = std::make_shared<hostPlay>();
    play->id = ++state->nextID;
    play->channel = channel;
    play->overlap = options.Overlap;
    play->host = state;
    state->entries.Set(std::to_string(play->id), play);

    // The buffer is made to the exact size, so rendering cannot fail.
    std::vector<uint8_t> pcm(sound.Samples.size() * 4);
    double pan = std::isnan(options.Pan) ? 0 : options.Pan;
    (void)sound.WriteStereoPCM(pcm, options.Volume.value_or(1), pan);
    state->buffers[play->id] = std::move(pcm);

    AudioEvent e;
    e.Type = "audio_play";
    e.ID = play->id;
    e.Channel = channel;
    e.Rate = sound.SampleRate;
    e.Samples = static_cast<int64_t>(sound.Samples.size());
    e.Loop = options.Loop;
    state->events.push_back(std::move(e));
    return play;
}

void HostAudio::SetChannelVolume(const AudioChannel& channel, double volume) {
    AudioEvent e;
    e.Type = "audio_volume";
    e.Channel = channel;
    e.Volume = volume;
    state->events.push_back(std::move(e));
}

void HostAudio::SetSuspended(bool suspended) {
    AudioEvent e;
    e.Type = "audio_pause";
    e.On = suspended;
    state->events.push_back(std::move(e));
}

void HostAudio::Finish(uint64_t id) {
    std::string key = std::to_string(id);
    auto* p = state->entries.Find(key);
    if (!p) return;
    (*p)->done = true;
    state->entries.Delete(key);
}

std::vector<AudioEvent> HostAudio::TakeEvents() { return std::exchange(state->events, {}); }

std::optional<std::vector<uint8_t>> HostAudio::TakeBuffer(uint64_t id) {
    auto it = state->buffers.find(id);
    if (it == state->buffers.end()) return std::nullopt;
    std::vector<uint8_t> pcm = std::move(it->second);
    state->buffers.erase(it);
    return pcm;
}

} // namespace engine
