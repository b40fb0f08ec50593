#pragma once
// Measures a captured sine: the stretch of a capture where it is strongest
// (a loaded machine may starve a stream for a while, leaving gaps that say
// nothing about what was played), and how well and at what gain a stretch
// matches a sine of a known frequency at its best phase.
#include <cstddef>
#include <vector>

namespace orvik::test {

// The window of p_window samples (stepping by a quarter window) where the
// frequency is strongest; empty when the samples are fewer.
std::vector<float> loudest_window(const std::vector<float>& p_samples, double p_frequency, double p_rate,
                                  size_t p_window);

struct SineMatch {
    double correlation = 0.0; // normalised cross-correlation at the best lag, 1 for a clean sine
    double gain = 0.0;        // least-squares amplitude of the sine at that lag
    size_t lag = 0;
};

// Cross-correlates the samples with a unit sine of the frequency over one period of lags.
SineMatch match_sine(const std::vector<float>& p_samples, double p_frequency, double p_rate);

} // namespace orvik::test
