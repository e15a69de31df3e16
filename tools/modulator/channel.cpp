#include "modulator/channel.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace modulator {

namespace {

constexpr double kPi = 3.141592653589793;

// Box-Muller over mt19937, whose output the standard fixes.
struct Gauss {
    explicit Gauss(std::uint32_t seed) : rng(seed) {}
    std::mt19937 rng;
    double uniform() { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; }
    std::complex<double> complexUnit()
    {
        const double r = std::sqrt(-std::log(uniform())), a = 2 * kPi * uniform();
        return {r * std::cos(a), r * std::sin(a)}; // mean power 1
    }
};

// A path gain: complex Gaussian noise at a low rate through a Gaussian
// kernel whose power spectrum has sigma spread / 2, normalised to mean
// power `power`, linearly interpolated to the sample rate.
std::vector<std::complex<float>> PathGain(std::size_t n, double rate, double spreadHz, double power, Gauss& g)
{
    const double sigmaF = spreadHz / 2;
    const double lowRate = std::max(16.0, 16 * spreadHz);
    const double sigmaT = 1 / (2 * std::sqrt(2.0) * kPi * sigmaF) * lowRate; // in low-rate samples
    const int half = static_cast<int>(std::ceil(4 * sigmaT));
    std::vector<double> kernel(static_cast<std::size_t>(2 * half + 1));
    double energy = 0;
    for (int k = -half; k <= half; ++k) {
        const double v = std::exp(-0.5 * k * k / (sigmaT * sigmaT));
        kernel[static_cast<std::size_t>(k + half)] = v;
        energy += v * v;
    }
    const double scale = std::sqrt(power / energy);
    const std::size_t lowN = static_cast<std::size_t>(n / rate * lowRate) + 2;
    std::vector<std::complex<double>> white(lowN + kernel.size());
    for (auto& w : white)
        w = g.complexUnit();
    std::vector<std::complex<double>> low(lowN);
    for (std::size_t i = 0; i < lowN; ++i) {
        std::complex<double> acc;
        for (std::size_t k = 0; k < kernel.size(); ++k)
            acc += kernel[k] * white[i + k];
        low[i] = acc * scale;
    }
    std::vector<std::complex<float>> gain(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate * lowRate;
        const auto j = static_cast<std::size_t>(t);
        const double f = t - j;
        gain[i] = std::complex<float>(low[j] * (1 - f) + low[j + 1] * f);
    }
    return gain;
}

struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double step(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

Biquad Section(double hz, double rate, double q, bool highPass)
{
    const double k = std::tan(kPi * std::min(hz / rate, 0.49));
    const double norm = 1 / (1 + k / q + k * k);
    const double b0 = highPass ? norm : k * k * norm;
    return Biquad{b0, highPass ? -2 * b0 : 2 * b0, b0, 2 * (k * k - 1) * norm, (1 - k / q + k * k) * norm};
}

} // namespace

std::vector<float> FadeTwoPaths(const std::vector<std::complex<float>>& analytic, double sampleRate,
                                const ChannelParams& channel, std::uint32_t seed)
{
    const std::size_t n = analytic.size();
    Gauss g(seed ^ 0x5eed1234u);
    const auto g1 = PathGain(n, sampleRate, channel.fadingHz, 0.5, g);
    const auto g2 = PathGain(n, sampleRate, channel.fadingHz, 0.5, g);
    const auto delay = static_cast<std::size_t>(std::llround(channel.delayMs * 1e-3 * sampleRate));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::complex<float> y = g1[i] * analytic[i];
        if (i >= delay)
            y += g2[i] * analytic[i - delay];
        out[i] = y.real();
    }
    return out;
}

void LimitToPassband(std::vector<float>& noise, double sampleRate, double loHz, double hiHz)
{
    // Pole-pair qualities of an eighth-order Butterworth filter.
    static constexpr double kQ[4] = {0.5097955791041592, 0.6013448869350453, 0.8999762231364156, 2.5629154477415055};
    std::vector<Biquad> chain;
    for (double q : kQ) {
        if (loHz > 0)
            chain.push_back(Section(loHz, sampleRate, q, true));
        if (hiHz > 0 && hiHz < sampleRate / 2)
            chain.push_back(Section(hiHz, sampleRate, q, false));
    }
    for (float& v : noise) {
        double x = v;
        for (Biquad& b : chain)
            x = b.step(x);
        v = static_cast<float>(x);
    }
}

} // namespace modulator
