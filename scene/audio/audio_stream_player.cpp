#include "scene/audio/audio_stream_player.h"

#include "core/error_macros.h"
#include "servers/audio_server.h"

namespace {

// The server lock, when there is a server: without one nothing mixes.
struct ServerLock {
    AudioServer* server = AudioServer::get_singleton();
    ServerLock() {
        if (server) server->lock();
    }
    ~ServerLock() {
        if (server) server->unlock();
    }
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;
};

} // namespace

void AudioStreamPlayer::set_stream(Ref<AudioStream> p_stream) {
    // Making a playback may be slow: never under the lock the mix thread needs.
    Ref<AudioStreamPlayback> new_playback;
    if (p_stream.is_valid()) new_playback = p_stream->instance_playback();

    {
        ServerLock guard;
        if (active.load(std::memory_order_acquire) && playback.is_valid() &&
            !stream_paused.load(std::memory_order_relaxed)) {
            // The old sound fades out here; the next mix step adds the tail.
            AudioFrame* tail = fade_frames.ptrw();
            playback->mix(tail, pitch_scale.load(std::memory_order_relaxed), STREAM_CHANGE_FADE_FRAMES);
            float gain = AudioServer::db_to_linear(ramp_from_db);
            float step = (AudioServer::db_to_linear(FADE_OUT_DB) - gain) / float(STREAM_CHANGE_FADE_FRAMES);
            for (int i = 0; i < STREAM_CHANGE_FADE_FRAMES; i++) {
                tail[i] *= gain;
                gain += step;
            }
            fade_frames_pending = true;
        }
        mix_frames.resize(guard.server ? guard.server->thread_get_mix_buffer_size() : 0);
        if (playback.is_valid()) {
            playback.unref();
            stream.unref();
            active.store(false, std::memory_order_release);
            pending_start.store(-1.0f, std::memory_order_release);
            stop_requested.store(false, std::memory_order_release);
        }
        if (p_stream.is_valid()) {
            stream = p_stream;
            playback = new_playback;
        }
    }
    if (p_stream.is_valid() && playback.is_null()) stream.unref();
}

Ref<AudioStream> AudioStreamPlayer::get_stream() const {
    return stream;
}

void AudioStreamPlayer::set_volume_db(float p_volume) {
    volume_db.store(p_volume, std::memory_order_relaxed);
}

float AudioStreamPlayer::get_volume_db() const {
    return volume_db.load(std::memory_order_relaxed);
}

void AudioStreamPlayer::set_pitch_scale(float p_pitch_scale) {
    ERR_FAIL_COND(p_pitch_scale <= 0.0);
    pitch_scale.store(p_pitch_scale, std::memory_order_relaxed);
}

float AudioStreamPlayer::get_pitch_scale() const {
    return pitch_scale.load(std::memory_order_relaxed);
}

void AudioStreamPlayer::play(float p_from_pos) {
    if (playback.is_null()) return;
    // The mix thread loads active first, so it never sees a start without its position.
    pending_start.store(p_from_pos, std::memory_order_release);
    defer_start.store(false, std::memory_order_release);
    active.store(true, std::memory_order_release);
    set_process_internal(true);
}

void AudioStreamPlayer::seek(float p_seconds) {
    if (playback.is_valid()) pending_start.store(p_seconds, std::memory_order_release);
}

void AudioStreamPlayer::stop() {
    if (playback.is_null() || !active.load(std::memory_order_acquire)) return;
    stop_requested.store(true, std::memory_order_release);
    defer_start.store(true, std::memory_order_release);
}

bool AudioStreamPlayer::is_playing() const {
    return playback.is_valid() && active.load(std::memory_order_acquire) &&
           !stop_requested.load(std::memory_order_acquire);
}

float AudioStreamPlayer::get_playback_position() {
    if (playback.is_null()) return 0.0f;
    float pending = pending_start.load(std::memory_order_acquire);
    if (pending >= 0.0f) return pending;
    return playback->get_playback_position();
}

void AudioStreamPlayer::set_bus(const StringName& p_bus) {
    ServerLock guard;
    bus = p_bus;
}

StringName AudioStreamPlayer::get_bus() const {
    AudioServer* server = AudioServer::get_singleton();
    const String name = bus;
    for (int i = 0; server && i < server->get_bus_count(); i++) {
        if (server->get_bus_name(i) == name) return bus;
    }
    return "Master";
}

void AudioStreamPlayer::set_autoplay(bool p_enable) {
    autoplay = p_enable;
}

bool AudioStreamPlayer::is_autoplay_enabled() {
    return autoplay;
}

void AudioStreamPlayer::set_mix_target(MixTarget p_target) {
    mix_target.store(int(p_target), std::memory_order_relaxed);
}

AudioStreamPlayer::MixTarget AudioStreamPlayer::get_mix_target() const {
    return MixTarget(mix_target.load(std::memory_order_relaxed));
}

void AudioStreamPlayer::set_stream_paused(bool p_pause) {
    if (p_pause == stream_paused.load(std::memory_order_relaxed)) return;
    stream_paused.store(p_pause, std::memory_order_relaxed);
    pause_fade_pending.store(p_pause, std::memory_order_relaxed);
}

bool AudioStreamPlayer::get_stream_paused() const {
    return stream_paused.load(std::memory_order_relaxed);
}

Ref<AudioStreamPlayback> AudioStreamPlayer::get_stream_playback() {
    return playback;
}

void AudioStreamPlayer::_set_playing(bool p_enable) {
    if (p_enable) {
        play(0.0f);
    } else {
        stop();
    }
}

bool AudioStreamPlayer::_is_active() const {
    return active.load(std::memory_order_acquire);
}

void AudioStreamPlayer::_bus_layout_changed() {}

void AudioStreamPlayer::_finish_if_ended() {
    // A pending start is not an end, however silent the playback is now.
    bool ended = !active.load(std::memory_order_acquire) || playback.is_null() ||
                 (pending_start.load(std::memory_order_acquire) < 0.0f && !playback->is_playing());
    if (!ended) return;
    active.store(false, std::memory_order_release);
    set_process_internal(false);
    emit_signal("finished");
}

void AudioStreamPlayer::_notification(int p_what) {
    AudioServer* server = AudioServer::get_singleton();
    switch (p_what) {
    case NOTIFICATION_ENTER_TREE:
        if (server) server->add_callback(_mix_audios, this);
        if (autoplay) play(0.0f);
        break;
    case NOTIFICATION_EXIT_TREE:
        if (server) server->remove_callback(_mix_audios, this);
        break;
    case NOTIFICATION_PAUSED:
        if (!can_process() && !stream_paused.load(std::memory_order_relaxed)) {
            stream_paused.store(true, std::memory_order_relaxed);
            pause_fade_pending.store(true, std::memory_order_relaxed);
        }
        break;
    case NOTIFICATION_UNPAUSED:
        if (stream_paused.load(std::memory_order_relaxed)) {
            stream_paused.store(false, std::memory_order_relaxed);
            pause_fade_pending.store(false, std::memory_order_relaxed);
        }
        break;
    case NOTIFICATION_INTERNAL_PROCESS:
        _finish_if_ended();
        break;
    default:
        break;
    }
}

AudioStreamPlayer::AudioStreamPlayer() {
    fade_frames.resize(STREAM_CHANGE_FADE_FRAMES);
    if (AudioServer* server = AudioServer::get_singleton()) {
        server->connect("bus_layout_changed", this, "_bus_layout_changed");
    }
}

AudioStreamPlayer::~AudioStreamPlayer() = default;
