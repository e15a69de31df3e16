// Start and stop sent as plain audio tones (300 or 675 Hz start, 450 Hz
// stop), measured on the samples before the fax band is mixed down: the
// share of the signal's power that lies at each tone, in Goertzel blocks of
// about 1/60 s summed over windows of about a quarter second. A share is a
// ratio of powers, so a tone of any level counts alike, and broadband noise,
// speech-band noise and tones elsewhere (a carrier, RTTY) give almost none.
#pragma once

#include "reception/robustdsp.h"

namespace robust {

class AudioToneMeter {
public:
    // rate of the samples fed to add().
    void configure(double rate);
    void clear();
    // One sample; true when a window has just closed.
    bool add(double v)
    {
        energy_ += v * v;
        for (int k = 0; k < kTones; ++k) {
            const double s = v + coeff_[k] * s1_[k] - s2_[k];
            s2_[k] = s1_[k];
            s1_[k] = s;
        }
        if (++inBlock_ < blockSamples_)
            return false;
        return closeBlock();
    }
    // Share of the power at each tone over the last closed window, 0..1.
    double share(ToneKind k) const { return share_[k]; }

private:
    bool closeBlock();
    double coeff_[kTones] = {};
    double s1_[kTones] = {}, s2_[kTones] = {};
    double toneEnergy_[kTones] = {}, share_[kTones] = {};
    double energy_ = 0.0, windowEnergy_ = 0.0;
    int blockSamples_ = 184, inBlock_ = 0, windowBlocks_ = 15, inWindow_ = 0;
};

} // namespace robust
