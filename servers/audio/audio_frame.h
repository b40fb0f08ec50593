#pragma once

// One stereo frame of the mix: the left and right sample, nominally -1..1.

struct AudioFrame {
    float l = 0.0f;
    float r = 0.0f;

    AudioFrame() = default;
    AudioFrame(float p_l, float p_r) : l(p_l), r(p_r) {}

    AudioFrame operator+(const AudioFrame& p_o) const { return AudioFrame(l + p_o.l, r + p_o.r); }
    AudioFrame operator-(const AudioFrame& p_o) const { return AudioFrame(l - p_o.l, r - p_o.r); }
    AudioFrame operator*(const AudioFrame& p_o) const { return AudioFrame(l * p_o.l, r * p_o.r); }
    AudioFrame operator*(float p_s) const { return AudioFrame(l * p_s, r * p_s); }
    void operator+=(const AudioFrame& p_o) {
        l += p_o.l;
        r += p_o.r;
    }
    void operator*=(float p_s) {
        l *= p_s;
        r *= p_s;
    }
};
