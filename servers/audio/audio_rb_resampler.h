#pragma once

// Carries audio from a producer at one rate (1, 2, 4 or 6 interleaved float
// channels) to the mix thread at another, as stereo frames: a lock-free
// single-producer, single-consumer ring with a linear-interpolating reader.
// Read positions are fixed-point with 13 fractional bits in 32 bits, so the
// ring holds at most 2^18 frames and rates stay below 2^19 Hz.

#include <atomic>
#include <cstdint>

#include "core/error_list.h"
#include "servers/audio/audio_frame.h"

class AudioRBResampler {
public:
    static constexpr int FRACTION_BITS = 13;
    static constexpr int MAX_RB_BITS = 18;
    static constexpr int MAX_RATE = 1 << (32 - FRACTION_BITS);

private:
    int32_t rb_bits = 0;
    int32_t rb_len = 0;
    int32_t rb_mask = 0;
    int32_t rb_channels = 0;
    int32_t src_rate = 0;
    int32_t target_rate = 0;
    // Each index is written by one side only and read by both.
    std::atomic<int32_t> read_index{0};
    std::atomic<int32_t> write_index{0};
    uint32_t read_position = 0;
    float* staging = nullptr;
    float* ring = nullptr;

    uint32_t _step() const;
    int _filled() const;
    template <int C>
    uint32_t _resample(AudioFrame* p_dest, int p_todo, uint32_t p_step);
    void _free_arrays();

public:
    // Sizes the ring to the smallest power of two above the buffer length
    // (or the minimum frames when larger) and empties it.
    Error setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed);
    void clear();
    bool is_set_up() const { return ring != nullptr; }
    int get_channel_count() const { return ring ? rb_channels : 0; }
    int get_ring_length() const { return rb_len; }
    int get_num_of_ready_frames() const;
    // Fills all p_frames frames: what is ready (faded out on an underrun), then silence.
    bool mix(AudioFrame* p_dest, int p_frames);

    int get_free_frames() const;
    float* get_staging_buffer() { return staging; }
    // Commits the first p_frames frames of the staging buffer to the ring.
    void write(int p_frames);
    void reset_positions() {
        read_index = 0;
        write_index = 0;
        read_position = 0;
    }

    AudioRBResampler() = default;
    AudioRBResampler(const AudioRBResampler&) = delete;
    AudioRBResampler& operator=(const AudioRBResampler&) = delete;
    ~AudioRBResampler();
};
