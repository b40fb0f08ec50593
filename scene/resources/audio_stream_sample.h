#pragma once

// A whole clip of sampled sound held in memory: signed 8-bit or 16-bit PCM
// or IMA-ADPCM, mono or stereo, at its own rate, with an optional loop. Its
// playback steps a fixed-point position (13 fraction bits) through the clip
// with linear interpolation and decodes IMA-ADPCM on the fly.

#include <atomic>
#include <cstdint>

#include "core/pool_vector.h"
#include "core/type_info.h"
#include "servers/audio/audio_stream.h"

class AudioStreamSample;

class AudioStreamPlaybackSample : public AudioStreamPlayback {
    ORVCLASS(AudioStreamPlaybackSample, AudioStreamPlayback);
    friend class AudioStreamSample;

public:
    static constexpr int MIX_FRAC_BITS = 13;
    static constexpr int MIX_FRAC_LEN = 1 << MIX_FRAC_BITS;
    static constexpr int MIX_FRAC_MASK = MIX_FRAC_LEN - 1;

    struct IMA_ADPCM_State {
        int16_t step_index = 0;
        int32_t predictor = 0;
        int16_t loop_step_index = 0;
        int32_t loop_predictor = 0;
        int32_t nibble_index = -1;
        int32_t loop_nibble = INT32_MAX;
    };

private:
    IMA_ADPCM_State adpcm_state[2];
    int64_t position = 0;
    int32_t direction = 1;
    // The main thread asks whether the playback still plays and where it is
    // while the mix thread advances it: both answers are published whole.
    std::atomic<bool> playing{false};
    std::atomic<int64_t> published_position{0};
    Ref<AudioStreamSample> sample_ref;

    // One renderer per sample type, channel layout and ADPCM flag: the
    // format tests are made once per run, not per frame.
    template <class Depth, bool is_stereo, bool is_ima_adpcm>
    void do_resample(const Depth* p_src, AudioFrame* p_dst, int64_t& r_offset, int32_t p_increment,
                     uint32_t p_amount, IMA_ADPCM_State* p_ima);
    void _render_run(const void* p_src, AudioFrame* p_dst, int32_t p_increment, uint32_t p_amount);

public:
    void start(float p_from_pos = 0.0) override;
    void stop() override { playing.store(false, std::memory_order_relaxed); }
    bool is_playing() const override { return playing.load(std::memory_order_relaxed); }
    int get_loop_count() const override { return 0; }
    float get_playback_position() const override;
    void seek(float p_time) override;
    void mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) override;

    int64_t get_position() const { return position; }
    int32_t get_direction() const { return direction; }
};

class AudioStreamSample : public AudioStream {
    ORVCLASS(AudioStreamSample, AudioStream);
    friend class AudioStreamPlaybackSample;

public:
    // Fixed to int: a script may store any integer here.
    enum Format : int {
        FORMAT_8_BITS,
        FORMAT_16_BITS,
        FORMAT_IMA_ADPCM,
    };

    enum LoopMode : int {
        LOOP_DISABLED,
        LOOP_FORWARD,
        LOOP_PING_PONG,
        LOOP_BACKWARD,
    };

    // Zero bytes before and after the samples: the renderers read up to two
    // frames past the last one, and those reads land in silence.
    static constexpr int DATA_PADDING = 16;

private:
    Format format = FORMAT_8_BITS;
    LoopMode loop_mode = LOOP_DISABLED;
    bool stereo = false;
    int loop_begin = 0;
    int loop_end = 0;
    int mix_rate = 44100;
    void* data = nullptr;
    uint32_t data_size = 0;

protected:
    static void _bind_methods();

public:
    void set_format(Format p_format) { format = p_format; }
    Format get_format() const { return format; }
    void set_loop_mode(LoopMode p_loop_mode) { loop_mode = p_loop_mode; }
    LoopMode get_loop_mode() const { return loop_mode; }
    void set_loop_begin(int p_frame) { loop_begin = p_frame; }
    int get_loop_begin() const { return loop_begin; }
    void set_loop_end(int p_frame) { loop_end = p_frame; }
    int get_loop_end() const { return loop_end; }
    // 0 is refused.
    void set_mix_rate(int p_hz);
    int get_mix_rate() const { return mix_rate; }
    void set_stereo(bool p_enable) { stereo = p_enable; }
    bool is_stereo() const { return stereo; }

    // Copies the bytes into a padded audio data block, under the server lock.
    void set_data(const PoolVector<uint8_t>& p_data);
    PoolVector<uint8_t> get_data() const;
    // The clip's frames: bytes per sample and channels taken into account.
    int64_t get_frame_count() const;

    // Writes 8-bit or 16-bit PCM as a WAV file; ".wav" is appended when the
    // path lacks it.
    Error save_to_wav(const String& p_path);

    String get_base_extension() const override { return "sample"; }
    Ref<AudioStreamPlayback> instance_playback() override;
    String get_stream_name() const override { return ""; }
    float get_length() const override;

    AudioStreamSample() = default;
    ~AudioStreamSample() override;
};

VARIANT_ENUM_CAST(AudioStreamSample::Format)
VARIANT_ENUM_CAST(AudioStreamSample::LoopMode)
