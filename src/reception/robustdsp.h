// Signal pieces of the robust front end, free of the reception records.
//
// Baseband: the tone is mixed down about the centre frequency and low-passed
// (a complex band-pass of the fax band), and each sample's phase advance is
// kept as the product z[n] * conj(z[n-1]). Summing products over a pixel and
// taking one angle gives the pixel's frequency weighted by signal strength,
// so noise bursts in fades and clicks below the FM threshold count little.
//
// The baseband's power |z|^2 per sample gives the signal and the noise apart
// (PowerMeter: an FM signal's envelope is steady, noise's is not), and a
// steady carrier in the band shows as one sharp line in the spectrum of the
// input (CarrierFinder), which a notch before the mixer then takes out.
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

// A second-order notch on a real signal: centre and -3 dB width in cycles per sample.
struct Notch {
    double b1 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0, gain = 1.0;
    void design(double centre, double width);
    double step(double x)
    {
        const double y = gain * x + z1;
        z1 = gain * b1 * x - a1 * y + z2;
        z2 = gain * x - a2 * y;
        return y;
    }
};

class Baseband {
public:
    // rate in samples per second, centre of the fax band and low-pass cutoff in Hz.
    void configure(double rate, double centreHz, double cutoffHz);
    // Another rate or cutoff, keeping what the filters hold.
    void retune(double rate, double cutoffHz);
    void clear();
    // A notch at hz before the mixer; 0 for none.
    void setNotch(double hz);
    double notchHz() const { return notchHz_; }
    // One sample in; returns this sample's phase-advance product.
    Complex step(double x)
    {
        if (notchHz_ > 0.0)
            x = notch_.step(x);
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
    // |z|^2 of the last sample out.
    double power() const { return lastRe_ * lastRe_ + lastIm_ * lastIm_; }
    double centreHz() const { return centre_; }
    double cutoffHz() const { return cutoff_; }
    double rate() const { return rate_; }

private:
    void renormalise();
    void design();
    Section sections_[2];
    Notch notch_;
    double rate_ = 22050.0, centre_ = 1900.0, cutoff_ = 900.0, notchHz_ = 0.0;
    double oscRe_ = 1.0, oscIm_ = 0.0, rotRe_ = 1.0, rotIm_ = 0.0;
    double lastRe_ = 0.0, lastIm_ = 0.0;
    int sinceNormal_ = 0;
};

// Signal and noise power of the baseband by the second and fourth moments of
// |z|, over blocks short enough that fading holds the signal steady in each:
// M2 = S + N and M4 = S^2 + 4 S N + 2 N^2 for a steady envelope in complex
// Gaussian noise. The signal is each block's; the mean signal is the mean
// power over about a second less the noise.
class PowerMeter {
public:
    void clear();
    void add(double power)
    {
        m2_ += power;
        m4_ += power * power;
        if (++n_ == kBlock)
            closeBlock();
    }
    double noise() const { return noise_; }
    double signal() const { return signal_; }
    // The mean signal over the noise, over about a second; 0 before the first block.
    double snr() const
    {
        const double s = std::max(0.0, power_ - noise_);
        return noise_ > 0.0 ? s / noise_ : s > 0.0 ? 1e6 : 0.0;
    }
    // The band changed the noise by this factor and the power by gain.
    void rescale(double noiseFactor, double gain)
    {
        noise_ *= noiseFactor;
        blockNoise_ *= noiseFactor;
        power_ *= gain;
    }

private:
    static constexpr int kBlock = 32;
    void closeBlock();
    double m2_ = 0.0, m4_ = 0.0, noise_ = 0.0, signal_ = 0.0, blockNoise_ = 0.0, power_ = 0.0;
    int n_ = 0, blocks_ = 0;
};

// Looks for a steady carrier: power spectra of the input over a few seconds,
// a line that stands far above its neighbours and holds a share of the band.
class CarrierFinder {
public:
    // rate of the samples fed to add(); the band searched in Hz.
    void configure(double rate, double loHz, double hiHz);
    void clear();
    // Frequencies where the fax itself holds lines (black and white, as
    // set and as measured): not carriers.
    void avoid(int k, double hz) { avoid_[k & 3] = hz; }
    // True when a judgement has just been made; then found() is the carrier
    // in Hz, or 0 for none.
    bool add(double x)
    {
        sum_ += x;
        if (++skip_ < every_)
            return false;
        skip_ = 0;
        buffer_[filled_] = sum_;
        sum_ = 0.0;
        if (++filled_ < kSize)
            return false;
        return closeBlock();
    }
    double found() const { return found_; }
    static constexpr int kSize = 4096;

private:
    bool closeBlock();
    double buffer_[kSize] = {};
    double spectrum_[kSize / 2] = {};
    double rate_ = 11025.0, loHz_ = 1000.0, hiHz_ = 2800.0, avoid_[4] = {}, found_ = 0.0, sum_ = 0.0;
    int every_ = 1, skip_ = 0, filled_ = 0, blocks_ = 0;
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
