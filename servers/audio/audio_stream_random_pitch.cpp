#include "servers/audio/audio_stream_random_pitch.h"

#include "core/class_db.h"
#include "core/math/math_funcs.h"
#include "servers/audio_server.h"

void AudioStreamRandomPitch::set_audio_stream(const Ref<AudioStream>& p_audio_stream) {
    audio_stream = p_audio_stream;
    if (audio_stream.is_null()) return;
    // Made before the lock: making a playback may be slow.
    Vector<Ref<AudioStreamPlayback>> fresh;
    for (Set<AudioStreamPlaybackRandomPitch*>::Element* e = live_playbacks.front(); e; e = e->next())
        fresh.push_back(audio_stream->instance_playback());
    // The mix thread's start reads the prepared playback: swap under the server lock.
    AudioServer* server = AudioServer::get_singleton();
    if (server) server->lock();
    int i = 0;
    for (Set<AudioStreamPlaybackRandomPitch*>::Element* e = live_playbacks.front(); e; e = e->next())
        e->get()->prepared_playback = fresh[i++];
    if (server) server->unlock();
}

void AudioStreamRandomPitch::set_random_pitch(float p_pitch) {
    random_pitch = p_pitch < 1 ? 1 : p_pitch;
}

Ref<AudioStreamPlayback> AudioStreamRandomPitch::instance_playback() {
    Ref<AudioStreamPlaybackRandomPitch> playback;
    playback.instance();
    if (audio_stream.is_valid()) playback->prepared_playback = audio_stream->instance_playback();
    live_playbacks.insert(playback.ptr());
    playback->random_pitch_stream = Ref<AudioStreamRandomPitch>(this);
    return playback;
}

String AudioStreamRandomPitch::get_stream_name() const {
    if (audio_stream.is_valid()) return "Random: " + audio_stream->get_name();
    return "RandomPitch";
}

float AudioStreamRandomPitch::get_length() const {
    return audio_stream.is_valid() ? audio_stream->get_length() : 0;
}

void AudioStreamRandomPitch::_bind_methods() {
    ClassDB::bind_method("set_audio_stream", &AudioStreamRandomPitch::set_audio_stream);
    ClassDB::bind_method("get_audio_stream", &AudioStreamRandomPitch::get_audio_stream);
    ClassDB::bind_method("set_random_pitch", &AudioStreamRandomPitch::set_random_pitch);
    ClassDB::bind_method("get_random_pitch", &AudioStreamRandomPitch::get_random_pitch);
    ClassDB::add_property("AudioStreamRandomPitch",
                          PropertyInfo(Variant::OBJECT, "audio_stream", PROPERTY_HINT_RESOURCE_TYPE, "AudioStream"),
                          "set_audio_stream", "get_audio_stream");
    ClassDB::add_property("AudioStreamRandomPitch",
                          PropertyInfo(Variant::REAL, "random_pitch", PROPERTY_HINT_RANGE, "1,16,0.01"),
                          "set_random_pitch", "get_random_pitch");
}

float AudioStreamPlaybackRandomPitch::pitch_factor_for(uint32_t p_random, float p_random_pitch) {
    float hi = p_random_pitch;
    float lo = 1.0f / hi;
    float u = float(p_random) * 2.3283064e-10f; // 2^-32
    return u * (hi - lo) + lo;
}

void AudioStreamPlaybackRandomPitch::start(float p_from_pos) {
    current_playback = prepared_playback;
    pitch_factor = pitch_factor_for(Math::rand(), random_pitch_stream->random_pitch);
    if (current_playback.is_valid()) current_playback->start(p_from_pos);
}

void AudioStreamPlaybackRandomPitch::stop() {
    if (current_playback.is_valid()) current_playback->stop();
}

bool AudioStreamPlaybackRandomPitch::is_playing() const {
    return current_playback.is_valid() && current_playback->is_playing();
}

int AudioStreamPlaybackRandomPitch::get_loop_count() const {
    return current_playback.is_valid() ? current_playback->get_loop_count() : 0;
}

float AudioStreamPlaybackRandomPitch::get_playback_position() const {
    return current_playback.is_valid() ? current_playback->get_playback_position() : 0;
}

void AudioStreamPlaybackRandomPitch::seek(float p_time) {
    if (current_playback.is_valid()) current_playback->seek(p_time);
}

void AudioStreamPlaybackRandomPitch::mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) {
    if (current_playback.is_valid()) {
        current_playback->mix(p_buffer, p_rate_scale * pitch_factor, p_frames);
        return;
    }
    for (int i = 0; i < p_frames; i++) p_buffer[i] = AudioFrame();
}

AudioStreamPlaybackRandomPitch::~AudioStreamPlaybackRandomPitch() {
    if (random_pitch_stream.is_valid()) random_pitch_stream->live_playbacks.erase(this);
    current_playback.unref();
    prepared_playback.unref();
    random_pitch_stream.unref();
}
