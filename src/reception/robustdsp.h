// Signal pieces of the robust front end, free of the reception records.
//
// Baseband: the tone is mixed down about the centre frequency and low-passed
// (a complex band-pass of the fax band), and each sample's phase advance is
// kept as the product z[n] * conj(z[n-1]). Summing products over a pixel and
// taking one angle gives the pixel's frequency weighted by signal strength,
// so noise bursts in fades and clicks below the FM threshold count little.
//
// ToneMeter: the same products summed over short blocks give a discriminator
// output at a few kHz; Goertzel filters measure which share of its variation
// over a window lies at the start (300, 675 Hz) and stop (450 Hz) tones.
#pragma once

#include <cstdint>

namespace robust {

constexpr double kTwoPi = 6.283185307179586;

struct Complex {
    double re = 0.0, im = 0.0;
};

// A second-order section, transposed direct form II, run on I and Q alike.
struct Section {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double i1 = 0.0, i2 = 0.0, q1 = 0.0, q2 = 0.0;
};

// Low-pass section for a Butterworth cascade: cutoff in cycles per sample, quality q.
Section LowPassSection(double cutoff, double q);

class Baseband {
public:
    // rate in samples per second, centre of the fax band and low-pass cutoff in Hz.
    void configure(double rate, double centreHz, double cutoffHz);
    void clear();
    // One sample in; returns this sample's phase-advance product.
    Complex step(double x)
    {
        double i = x * oscRe_, q = x * oscIm_;
        const double r = oscRe_ * rotRe_ - oscIm_ * rotIm_;
        oscIm_ = oscRe_ * rotIm_ + oscIm_ * rotRe_;
        oscRe_ = r;
        if (++sinceNormal_ == 4096)
            renormalise();
        for (Section& s : sections_) {
            const double yi = s.b0 * i + s.i1, yq = s.b0 * q + s.q1;
            s.i1 = s.b1 * i - s.a1 * yi + s.i2;
            s.q1 = s.b1 * q - s.a1 * yq + s.q2;
            s.i2 = s.b2 * i - s.a2 * yi;
            s.q2 = s.b2 * q - s.a2 * yq;
            i = yi;
            q = yq;
        }
        const Complex p{i * lastRe_ + q * lastIm_, q * lastRe_ - i * lastIm_};
        lastRe_ = i;
        lastIm_ = q;
        return p;
    }
    // Frequency in Hz of a sum of products.
    double hz(const Complex& sum) const;
    double centreHz() const { return centre_; }
    double rate() const { return rate_; }

private:
    void renormalise();
    Section sections_[2];
    double rate_ = 22050.0, centre_ = 1900.0;
    double oscRe_ = 1.0, oscIm_ = 0.0, rotRe_ = 1.0, rotIm_ = 0.0;
    double lastRe_ = 0.0, lastIm_ = 0.0;
    int sinceNormal_ = 0;
};

// Tones measured by the meter.
enum ToneKind { kTone300 = 0, kTone450 = 1, kTone675 = 2, kTones = 3 };

class ToneMeter {
public:
    // rate of the samples fed to add(); window of samples (the full
    // rate) over which each share is judged.
    void configure(double rate, int blockSamples, int windowSamples);
    void clear();
    // A product of the full rate; true when a window has just closed.
    bool add(const Complex& p)
    {
        block_.re += p.re;
        block_.im += p.im;
        if (++inBlock_ < blockSamples_)
            return false;
        return closeBlock();
    }
    // Share of the discriminator's variation at each tone in the last closed window, 0..1.
    double share(ToneKind k) const { return share_[k]; }
    // Mean discriminator output of the last window, in Hz off the centre.
    double meanHz() const { return meanHz_; }

private:
    bool closeBlock();
    double coeff_[kTones] = {};
    double s1_[kTones] = {}, s2_[kTones] = {};
    double share_[kTones] = {};
    double sum_ = 0.0, sumSq_ = 0.0, meanHz_ = 0.0, hzPerRadian_ = 1.0;
    Complex block_;
    int blockSamples_ = 8, inBlock_ = 0, windowBlocks_ = 64, inWindow_ = 0;
};

} // namespace robust
