#pragma once

// Streams are resources that describe playable sound; each makes playbacks,
// independent cursors that players pull frames from on the mix thread. The
// resampled playback turns a stream's own rate into the server's mix rate by
// cubic interpolation over blocks of 256 frames that its subclass refills.

#include <cstdint>

#include "core/reference.h"
#include "core/resource.h"
#include "core/ustring.h"
#include "servers/audio/audio_frame.h"

class AudioStreamPlayback : public Reference {
    ORVCLASS(AudioStreamPlayback, Reference);

public:
    virtual void start(float p_from_pos = 0.0) = 0;
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;
    virtual int get_loop_count() const = 0;
    virtual float get_playback_position() const = 0;
    virtual void seek(float p_time) = 0;
    // Writes exactly p_frames frames, overwriting the buffer, at p_rate_scale
    // times normal speed.
    virtual void mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) = 0;
};

class AudioStreamPlaybackResampled : public AudioStreamPlayback {
    ORVCLASS(AudioStreamPlaybackResampled, AudioStreamPlayback);

public:
    static constexpr int RESAMPLE_FRACTION_BITS = 16;
    static constexpr int RESAMPLE_BLOCK_FRAMES = 256;
    static constexpr int RESAMPLE_HISTORY_FRAMES = 4;

private:
    static constexpr uint64_t FRACTION_ONE = uint64_t(1) << RESAMPLE_FRACTION_BITS;
    static constexpr uint64_t BLOCK_LENGTH = uint64_t(RESAMPLE_BLOCK_FRAMES) << RESAMPLE_FRACTION_BITS;

    // 0..3: the last four frames of the previous block; 4..259: the block.
    AudioFrame resample_buffer[RESAMPLE_HISTORY_FRAMES + RESAMPLE_BLOCK_FRAMES];
    uint64_t resample_position = 0;

    void _refill_block();

protected:
    // Clears the history, loads the first block and rewinds; a subclass's
    // start calls it once its source is positioned and playing.
    void _begin_resample();
    // Exactly p_frames frames of the stream at its own rate, zero-filled
    // where its data ends.
    virtual void _mix_internal(AudioFrame* p_buffer, int p_frames) = 0;
    virtual float get_stream_sampling_rate() = 0;

public:
    void mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) override;

    uint64_t get_resample_position() const { return resample_position; }
};

class AudioStream : public Resource {
    ORVCLASS(AudioStream, Resource);

protected:
    static void _bind_methods();

public:
    virtual Ref<AudioStreamPlayback> instance_playback() = 0;
    virtual String get_stream_name() const = 0;
    virtual float get_length() const = 0;

    String get_save_class() const override { return "AudioStream"; }
};
