#pragma once

// A stream that plays what the audio driver captures. Its playbacks start
// the driver's capture, read the driver's capture ring in blocks of 256
// stereo frames and leave the rate conversion to the resampled playback.

#include <cstdint>

#include "core/set.h"
#include "servers/audio/audio_stream.h"

class AudioStreamPlaybackMicrophone;

class AudioStreamMicrophone : public AudioStream {
    ORVCLASS(AudioStreamMicrophone, AudioStream);
    friend class AudioStreamPlaybackMicrophone;

    // The playbacks that exist; entered when made, left when destroyed.
    Set<AudioStreamPlaybackMicrophone*> live_playbacks;

public:
    Ref<AudioStreamPlayback> instance_playback() override;
    String get_stream_name() const override { return "Microphone"; }
    float get_length() const override { return 0; }
};

class AudioStreamPlaybackMicrophone : public AudioStreamPlaybackResampled {
    ORVCLASS(AudioStreamPlaybackMicrophone, AudioStreamPlaybackResampled);
    friend class AudioStreamMicrophone;

    bool capturing = false;
    uint32_t read_offset = 0;
    Ref<AudioStreamMicrophone> microphone_stream;

protected:
    void _mix_internal(AudioFrame* p_buffer, int p_frames) override;
    float get_stream_sampling_rate() override;

public:
    void start(float p_from_pos = 0.0) override;
    void stop() override;
    bool is_playing() const override { return capturing; }
    int get_loop_count() const override { return 0; }
    float get_playback_position() const override { return 0; }
    void seek(float p_time) override { (void)p_time; }

    uint32_t get_read_offset() const { return read_offset; }

    ~AudioStreamPlaybackMicrophone() override;
};
