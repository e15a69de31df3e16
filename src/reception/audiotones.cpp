#include "reception/audiotones.h"

#include <algorithm>
#include <cmath>

namespace robust {

namespace {

constexpr double kBlockSeconds = 1.0 / 60.0; // a Goertzel block: bins 60 Hz wide, 300 and 450 Hz apart
constexpr int kWindowBlocks = 15;            // a window: a quarter second

} // namespace

void AudioToneMeter::configure(double rate)
{
    blockSamples_ = std::max(8, static_cast<int>(std::lround(rate * kBlockSeconds)));
    windowBlocks_ = kWindowBlocks;
    static constexpr double kHz[kTones] = {300.0, 450.0, 675.0};
    for (int k = 0; k < kTones; ++k)
        coeff_[k] = 2.0 * std::cos(kTwoPi * kHz[k] / rate);
    clear();
}

void AudioToneMeter::clear()
{
    for (int k = 0; k < kTones; ++k)
        s1_[k] = s2_[k] = toneEnergy_[k] = share_[k] = 0.0;
    energy_ = windowEnergy_ = 0.0;
    inBlock_ = inWindow_ = 0;
}

bool AudioToneMeter::closeBlock()
{
    // A sine of amplitude a over n samples: Goertzel power (n a / 2)^2,
    // energy n a^2 / 2; the block's energy at a tone is 2 power / n.
    const double n = inBlock_;
    for (int k = 0; k < kTones; ++k) {
        const double power = s1_[k] * s1_[k] + s2_[k] * s2_[k] - coeff_[k] * s1_[k] * s2_[k];
        toneEnergy_[k] += 2.0 * power / n;
        s1_[k] = s2_[k] = 0.0;
    }
    windowEnergy_ += energy_;
    energy_ = 0.0;
    inBlock_ = 0;
    if (++inWindow_ < windowBlocks_)
        return false;
    for (int k = 0; k < kTones; ++k) {
        // Digital silence holds no tone.
        share_[k] = windowEnergy_ > 1e-12 ? std::min(1.0, toneEnergy_[k] / windowEnergy_) : 0.0;
        toneEnergy_[k] = 0.0;
    }
    windowEnergy_ = 0.0;
    inWindow_ = 0;
    return true;
}

} // namespace robust
