#include "tests/support/tone_check.h"

#include <cmath>

#include "tests/support/pulse_server.h"

namespace orvik::test {

std::vector<float> loudest_window(const std::vector<float>& p_samples, double p_frequency, double p_rate,
                                  size_t p_window) {
    std::vector<float> best;
    double best_strength = -1.0;
    const size_t hop = p_window / 4 ? p_window / 4 : 1;
    for (size_t start = 0; p_window && start + p_window <= p_samples.size(); start += hop) {
        std::vector<float> part(p_samples.begin() + std::ptrdiff_t(start),
                                p_samples.begin() + std::ptrdiff_t(start + p_window));
        double strength = tone_strength(part, p_frequency, p_rate);
        if (strength > best_strength) {
            best_strength = strength;
            best = std::move(part);
        }
    }
    return best;
}

SineMatch match_sine(const std::vector<float>& p_samples, double p_frequency, double p_rate) {
    SineMatch best;
    if (p_samples.empty() || p_frequency <= 0.0) return best;
    const size_t period = size_t(std::ceil(p_rate / p_frequency));
    double energy = 0.0;
    for (float x : p_samples) energy += double(x) * double(x);
    for (size_t lag = 0; lag < period; lag++) {
        double dot = 0.0, ref_energy = 0.0;
        for (size_t i = 0; i < p_samples.size(); i++) {
            double ref = std::sin(2.0 * M_PI * p_frequency * double(i + lag) / p_rate);
            dot += double(p_samples[i]) * ref;
            ref_energy += ref * ref;
        }
        double correlation = energy > 0.0 ? dot / std::sqrt(energy * ref_energy) : 0.0;
        if (correlation > best.correlation) {
            best.correlation = correlation;
            best.gain = dot / ref_energy;
            best.lag = lag;
        }
    }
    return best;
}

} // namespace orvik::test
