#pragma once

// Wraps another stream and plays it at a pitch factor drawn afresh at every
// start, uniformly between 1 / random_pitch and random_pitch.

#include "core/set.h"
#include "servers/audio/audio_stream.h"

class AudioStreamPlaybackRandomPitch;

class AudioStreamRandomPitch : public AudioStream {
    ORVCLASS(AudioStreamRandomPitch, AudioStream);
    friend class AudioStreamPlaybackRandomPitch;

    Set<AudioStreamPlaybackRandomPitch*> live_playbacks;
    Ref<AudioStream> audio_stream;
    float random_pitch = 1.1f;

protected:
    static void _bind_methods();

public:
    // Gives every live playback a fresh playback of the new stream for its
    // next start; the sounding one plays on until then.
    void set_audio_stream(const Ref<AudioStream>& p_audio_stream);
    Ref<AudioStream> get_audio_stream() const { return audio_stream; }
    // Never below 1.
    void set_random_pitch(float p_pitch);
    float get_random_pitch() const { return random_pitch; }

    Ref<AudioStreamPlayback> instance_playback() override;
    String get_stream_name() const override;
    float get_length() const override;
};

class AudioStreamPlaybackRandomPitch : public AudioStreamPlayback {
    ORVCLASS(AudioStreamPlaybackRandomPitch, AudioStreamPlayback);
    friend class AudioStreamRandomPitch;

    Ref<AudioStreamRandomPitch> random_pitch_stream;
    Ref<AudioStreamPlayback> prepared_playback;
    Ref<AudioStreamPlayback> current_playback;
    float pitch_factor = 1.0f;

public:
    // The factor for a random number r: r / 2^32 of the way from lo to hi.
    static float pitch_factor_for(uint32_t p_random, float p_random_pitch);

    void start(float p_from_pos = 0.0) override;
    void stop() override;
    bool is_playing() const override;
    int get_loop_count() const override;
    float get_playback_position() const override;
    void seek(float p_time) override;
    void mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) override;

    float get_pitch_factor() const { return pitch_factor; }
    Ref<AudioStreamPlayback> get_current_playback() const { return current_playback; }

    ~AudioStreamPlaybackRandomPitch() override;
};
