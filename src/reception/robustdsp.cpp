#include "reception/robustdsp.h"

#include <algorithm>
#include <cmath>

namespace robust {

namespace {

constexpr double kMinSwingHz = 100.0; // RMS swing below which a window holds no tone

} // namespace

Section LowPassSection(double cutoff, double q)
{
    // Bilinear transform of 1 / (s^2 + s/q + 1) at the prewarped cutoff.
    const double k = std::tan(kTwoPi / 2.0 * cutoff);
    const double norm = 1.0 / (1.0 + k / q + k * k);
    Section s;
    s.b0 = k * k * norm;
    s.b1 = 2.0 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2.0 * (k * k - 1.0) * norm;
    s.a2 = (1.0 - k / q + k * k) * norm;
    return s;
}

void Baseband::configure(double rate, double centreHz, double cutoffHz)
{
    rate_ = rate;
    centre_ = centreHz;
    const double cutoff = std::min(cutoffHz / rate, 0.45);
    // Fourth-order Butterworth: the two section qualities of its pole pairs.
    sections_[0] = LowPassSection(cutoff, 0.5411961001461969);
    sections_[1] = LowPassSection(cutoff, 1.3065629648763766);
    rotRe_ = std::cos(kTwoPi * centreHz / rate);
    rotIm_ = -std::sin(kTwoPi * centreHz / rate);
    clear();
}

void Baseband::clear()
{
    for (Section& s : sections_)
        s.z1 = s.z2 = Pair{0.0, 0.0};
    oscRe_ = 1.0;
    oscIm_ = 0.0;
    lastRe_ = lastIm_ = 0.0;
    sinceNormal_ = 0;
}

void Baseband::renormalise()
{
    const double m = std::sqrt(oscRe_ * oscRe_ + oscIm_ * oscIm_);
    if (m > 0.0) {
        oscRe_ /= m;
        oscIm_ /= m;
    }
    sinceNormal_ = 0;
}

double Baseband::hz(const Complex& sum) const
{
    return centre_ + FastAtan2(sum.im, sum.re) * rate_ / kTwoPi;
}

void ToneMeter::configure(double rate, int blockSamples, int windowSamples)
{
    blockSamples_ = std::max(1, blockSamples);
    windowBlocks_ = std::max(16, windowSamples / blockSamples_);
    const double blockRate = rate / blockSamples_;
    static constexpr double kHz[kTones] = {300.0, 450.0, 675.0};
    for (int k = 0; k < kTones; ++k)
        coeff_[k] = 2.0 * std::cos(kTwoPi * kHz[k] / blockRate);
    hzPerRadian_ = rate / kTwoPi;
    clear();
}

void ToneMeter::clear()
{
    for (int k = 0; k < kTones; ++k)
        s1_[k] = s2_[k] = share_[k] = 0.0;
    sum_ = sumSq_ = meanHz_ = 0.0;
    block_ = {};
    inBlock_ = inWindow_ = 0;
}

bool ToneMeter::closeBlock()
{
    // The block's mean phase advance, in Hz off the centre.
    const double d = FastAtan2(block_.im, block_.re) * hzPerRadian_;
    block_ = {};
    inBlock_ = 0;
    for (int k = 0; k < kTones; ++k) {
        const double s = d + coeff_[k] * s1_[k] - s2_[k];
        s2_[k] = s1_[k];
        s1_[k] = s;
    }
    sum_ += d;
    sumSq_ += d * d;
    if (++inWindow_ < windowBlocks_)
        return false;

    // A sine of amplitude a over n blocks: power (n a / 2)^2, variation n a^2 / 2.
    const double n = inWindow_;
    const double variation = sumSq_ - sum_ * sum_ / n;
    for (int k = 0; k < kTones; ++k) {
        const double power = s1_[k] * s1_[k] + s2_[k] * s2_[k] - coeff_[k] * s1_[k] * s2_[k];
        // A tone swings the frequency by hundreds of Hz; a steady tone's
        // small wobble is no tone at all.
        share_[k] = variation > n * kMinSwingHz * kMinSwingHz ? std::min(1.0, 2.0 * power / (n * variation)) : 0.0;
        s1_[k] = s2_[k] = 0.0;
    }
    meanHz_ = sum_ / n;
    sum_ = sumSq_ = 0.0;
    inWindow_ = 0;
    return true;
}

} // namespace robust
