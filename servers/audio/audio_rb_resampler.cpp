#include "servers/audio/audio_rb_resampler.h"

#include "core/error_macros.h"
#include "core/os/memory.h"

AudioRBResampler::~AudioRBResampler() {
    _free_arrays();
}

void AudioRBResampler::_free_arrays() {
    if (ring) memdelete_arr(ring);
    if (staging) memdelete_arr(staging);
    ring = nullptr;
    staging = nullptr;
}

uint32_t AudioRBResampler::_step() const {
    return (uint32_t(src_rate) << FRACTION_BITS) / uint32_t(target_rate);
}

int AudioRBResampler::_filled() const {
    int filled = write_index - read_index;
    return filled < 0 ? filled + rb_len : filled;
}

Error AudioRBResampler::setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec,
                              int p_minbuff_needed) {
    ERR_FAIL_COND_V(p_channels != 1 && p_channels != 2 && p_channels != 4 && p_channels != 6, ERR_INVALID_PARAMETER);
    // The step is the source rate shifted into 32 bits and divided by the target rate.
    ERR_FAIL_COND_V(p_src_mix_rate <= 0 || p_src_mix_rate >= MAX_RATE, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(p_target_mix_rate <= 0 || p_target_mix_rate >= MAX_RATE, ERR_INVALID_PARAMETER);

    double wanted = p_buffer_msec / 1000.0 * p_src_mix_rate;
    int64_t desired = wanted > p_minbuff_needed ? int64_t(wanted) : int64_t(p_minbuff_needed);
    // The read position must address every frame of the ring in 32 bits.
    ERR_FAIL_COND_V_MSG(desired >= (int64_t(1) << MAX_RB_BITS), ERR_INVALID_PARAMETER,
                        "The audio ring buffer would exceed 2^18 frames.");
    int bits = 0;
    for (int i = 0; i <= 30; i++)
        if (desired & (int64_t(1) << i)) bits = i + 1;

    if (!ring || bits != rb_bits || p_channels != rb_channels) {
        _free_arrays();
        rb_channels = p_channels;
        rb_bits = bits;
        rb_len = 1 << bits;
        rb_mask = rb_len - 1;
        ring = memnew_arr(float, size_t(rb_len) * size_t(rb_channels));
        staging = memnew_arr(float, size_t(rb_len) * size_t(rb_channels));
    }
    src_rate = p_src_mix_rate;
    target_rate = p_target_mix_rate;
    reset_positions();
    for (int i = 0; i < rb_len * rb_channels; i++) {
        if (ring) ring[i] = 0;
        if (staging) staging[i] = 0;
    }
    return OK;
}

void AudioRBResampler::clear() {
    if (!ring) return;
    _free_arrays();
    reset_positions();
}

int AudioRBResampler::get_num_of_ready_frames() const {
    if (!ring) return 0;
    int filled = _filled();
    if (filled == 0) return 0;
    return int((int64_t(filled) << FRACTION_BITS) / int64_t(_step()));
}

template <int C>
uint32_t AudioRBResampler::_resample(AudioFrame* p_dest, int p_todo, uint32_t p_step) {
    uint32_t acc = read_position & ((1u << FRACTION_BITS) - 1);
    uint32_t pos_mask = (uint32_t(1) << (rb_bits + FRACTION_BITS)) - 1;
    const float* src = ring;
    for (int k = 0; k < p_todo; k++) {
        read_position = (read_position + p_step) & pos_mask;
        acc += p_step;
        uint32_t i = read_position >> FRACTION_BITS;
        float frac = float(read_position & ((1u << FRACTION_BITS) - 1)) / float(1 << FRACTION_BITS);
        uint32_t j = (i + 1) & uint32_t(rb_mask);
        if (C == 1) {
            float v = src[i] + (src[j] - src[i]) * frac;
            p_dest[k] = AudioFrame(v, v);
        } else {
            float l = src[i * C] + (src[j * C] - src[i * C]) * frac;
            float r = src[i * C + 1] + (src[j * C + 1] - src[i * C + 1]) * frac;
            p_dest[k] = AudioFrame(l, r);
        }
    }
    return acc;
}

bool AudioRBResampler::mix(AudioFrame* p_dest, int p_frames) {
    if (!ring) return false;
    uint32_t step = _step();
    int filled = _filled();
    int ready = filled == 0 ? 0 : int((int64_t(filled) << FRACTION_BITS) / int64_t(step));
    int todo = p_frames <= ready ? p_frames : ready;
    if (todo > 0) {
        uint32_t acc = 0;
        switch (rb_channels) {
            case 1:
                acc = _resample<1>(p_dest, todo, step);
                break;
            case 2:
                acc = _resample<2>(p_dest, todo, step);
                break;
            case 4:
                acc = _resample<4>(p_dest, todo, step);
                break;
            default:
                acc = _resample<6>(p_dest, todo, step);
                break;
        }
        int consumed = int(acc >> FRACTION_BITS);
        if (consumed > filled) consumed = filled;
        read_index = (read_index + consumed) & rb_mask;
        if (p_frames > ready) {
            for (int k = 0; k < todo; k++) p_dest[k] *= float(todo - k) / float(todo);
        }
    }
    for (int k = todo; k < p_frames; k++) p_dest[k] = AudioFrame();
    return true;
}

int AudioRBResampler::get_free_frames() const {
    if (!ring) return 0;
    return rb_len - 1 - _filled();
}

void AudioRBResampler::write(int p_frames) {
    ERR_FAIL_COND(!ring);
    ERR_FAIL_COND(uint32_t(p_frames) >= uint32_t(rb_len));
    int wi = write_index;
    for (int n = 0; n < p_frames; n++) {
        for (int c = 0; c < rb_channels; c++) ring[wi * rb_channels + c] = staging[n * rb_channels + c];
        wi = (wi + 1) & rb_mask;
    }
    write_index = wi;
}
