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

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace robust {

constexpr double kTwoPi = 6.283185307179586;

// atan2 within about 1e-5 rad (0.02 Hz at 11025/s): a polynomial for the
// first octant, folded out to the others. The library's is most of the cost.
inline double FastAtan2(double y, double x)
{
    const double ax = std::abs(x), ay = std::abs(y);
    const double hi = std::max(ax, ay), lo = std::min(ax, ay);
    if (hi == 0.0)
        return 0.0;
    const double a = lo / hi, s = a * a;
    double r =
        (((((-0.01172120 * s + 0.05265332) * s - 0.11643287) * s + 0.19354346) * s - 0.33262347) * s + 0.99997726) * a;
    if (ay > ax)
        r = 1.5707963267948966 - r;
    if (x < 0.0)
        r = 3.141592653589793 - r;
    return y < 0.0 ? -r : r;
}

struct Complex {
    double re = 0.0, im = 0.0;
};

// I and Q side by side: one vector operation filters both.
typedef double Pair __attribute__((vector_size(16)));

// A second-order section, transposed direct form II, run on I and Q alike.
struct Section {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    Pair z1 = {0.0, 0.0}, z2 = {0.0, 0.0};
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
        Pair v = Pair{oscRe_, oscIm_} * x;
        const double r = oscRe_ * rotRe_ - oscIm_ * rotIm_;
        oscIm_ = oscRe_ * rotIm_ + oscIm_ * rotRe_;
        oscRe_ = r;
        if (++sinceNormal_ == 4096)
            renormalise();
        for (Section& s : sections_) {
            const Pair y = s.b0 * v + s.z1;
            s.z1 = s.b1 * v - s.a1 * y + s.z2;
            s.z2 = s.b2 * v - s.a2 * y;
            v = y;
        }
        const double i = v[0], q = v[1];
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
