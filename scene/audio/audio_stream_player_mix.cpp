// The player's side of the mix step, on the audio driver's thread with the
// server lock held: it carries out the requests of the main thread, renders
// blocks of the playback with a gain ramp and adds them into the bus.

#include "scene/audio/audio_stream_player.h"

#include "servers/audio_server.h"

namespace {

// A bus has at most one channel pair per speaker pair of 7.1.
constexpr int MAX_TARGET_PAIRS = 4;

} // namespace

void AudioStreamPlayer::_mix_audios(void* p_self) {
    static_cast<AudioStreamPlayer*>(p_self)->_mix_audio();
}

void AudioStreamPlayer::_mix_to_bus(const AudioFrame* p_frames, int p_amount) {
    AudioServer* server = AudioServer::get_singleton();
    int bus_index = server->thread_find_bus_index(bus);

    int pairs[MAX_TARGET_PAIRS];
    int count = 0;
    if (server->get_speaker_mode() == AudioServer::SPEAKER_MODE_STEREO) {
        pairs[count++] = 0;
    } else {
        switch (mix_target.load(std::memory_order_relaxed)) {
        case MIX_TARGET_STEREO:
            pairs[count++] = 0;
            break;
        case MIX_TARGET_SURROUND: {
            int channels = AudioServer::get_channel_count_for_mode(server->get_speaker_mode());
            for (int k = 0; k < channels && k < MAX_TARGET_PAIRS; k++) pairs[count++] = k;
            break;
        }
        case MIX_TARGET_CENTER:
            pairs[count++] = 1;
            break;
        default:
            break;
        }
    }

    for (int t = 0; t < count; t++) {
        AudioFrame* target = server->thread_get_channel_mix_buffer(bus_index, pairs[t]);
        if (!target) break;
        for (int i = 0; i < p_amount; i++) target[i] += p_frames[i];
    }
}

void AudioStreamPlayer::_mix_internal(bool p_fade_out) {
    AudioFrame* frames = mix_frames.ptrw();
    int amount = mix_frames.size();
    if (p_fade_out && amount > SHORT_FADE_FRAMES) amount = SHORT_FADE_FRAMES;
    if (amount <= 0) return; // a server without buffers yet

    playback->mix(frames, pitch_scale.load(std::memory_order_relaxed), amount);

    float target_db = p_fade_out ? FADE_OUT_DB : volume_db.load(std::memory_order_relaxed);
    // The ramp reaches the target only at the next block's first frame.
    float gain = AudioServer::db_to_linear(ramp_from_db);
    float step = (AudioServer::db_to_linear(target_db) - gain) / float(amount);
    if (step == 0.0f) {
        // A steady level: adding 0 leaves the gain as it is, so the frames are
        // scaled alike without the serial accumulation.
        for (int i = 0; i < amount; i++) frames[i] *= gain;
    } else {
        for (int i = 0; i < amount; i++) {
            frames[i] *= gain;
            gain += step;
        }
    }
    ramp_from_db = target_db;

    _mix_to_bus(frames, amount);
}

void AudioStreamPlayer::_mix_audio() {
    if (fade_frames_pending) {
        _mix_to_bus(fade_frames.ptr(), fade_frames.size());
        fade_frames_pending = false;
    }
    if (playback.is_null() || !active.load(std::memory_order_acquire)) return;

    if (stream_paused.load(std::memory_order_relaxed)) {
        if (pause_fade_pending.load(std::memory_order_relaxed) && playback->is_playing()) {
            _mix_internal(true);
            pause_fade_pending.store(false, std::memory_order_relaxed);
        }
        return;
    }

    if (stop_requested.load(std::memory_order_acquire)) {
        _mix_internal(true);
        playback->stop();
        stop_requested.store(false, std::memory_order_release);
    }

    float start = pending_start.load(std::memory_order_acquire);
    if (start >= 0.0f && !defer_start.load(std::memory_order_acquire)) {
        // A restart fades the old position out under the new one.
        if (playback->is_playing()) _mix_internal(true);
        playback->start(start);
        pending_start.store(-1.0f, std::memory_order_release);
        ramp_from_db = volume_db.load(std::memory_order_relaxed);
    }
    defer_start.store(false, std::memory_order_release);

    _mix_internal(false);
}
