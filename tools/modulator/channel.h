// An HF channel for test recordings: a two-path Watterson channel whose
// paths fade with Rayleigh statistics (ITU-R F.1487), and noise limited to a
// receiver's passband. Works on the analytic signal the modulator makes.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace modulator {

struct ChannelParams {
    double fadingHz = 0; // Doppler spread of each path (two sigma); 0: no fading
    double delayMs = 1;  // delay of the second path
};

// Two paths of equal mean power, each with its own complex Gaussian gain
// of Gaussian Doppler spectrum; the sum has the unfaded signal's mean power.
// Returns the real part.
std::vector<float> FadeTwoPaths(const std::vector<std::complex<float>>& analytic, double sampleRate,
                                const ChannelParams& channel, std::uint32_t seed);

// Filters noise in place to [lo, hi] Hz with eighth-order Butterworth edges;
// the density inside the passband is kept.
void LimitToPassband(std::vector<float>& noise, double sampleRate, double loHz, double hiHz);

} // namespace modulator
