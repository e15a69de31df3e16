// The robust front end's signal pieces against their definitions: the fast
// arctangent's error bound, the low-pass sections' Butterworth response,
// the mixer's output frequency and gain, the notch, the power meter's SNR,
// the tone meter's shares and the carrier search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "reception/robustdsp.h"

namespace {

constexpr double kPi = 3.141592653589793;

// |H(e^jw)| of a section at f cycles per sample.
double Gain(const robust::Section& s, double f)
{
    const double w = 2 * kPi * f;
    const double nr = s.b0 + s.b1 * std::cos(w) + s.b2 * std::cos(2 * w),
                 ni = -s.b1 * std::sin(w) - s.b2 * std::sin(2 * w);
    const double dr = 1 + s.a1 * std::cos(w) + s.a2 * std::cos(2 * w),
                 di = -s.a1 * std::sin(w) - s.a2 * std::sin(2 * w);
    return std::hypot(nr, ni) / std::hypot(dr, di);
}

// A Butterworth response of the order at f, through the bilinear transform.
double Butterworth(int order, double f, double cutoff)
{
    return 1 / std::sqrt(1 + std::pow(std::tan(kPi * f) / std::tan(kPi * cutoff), 2 * order));
}

TEST(RobustDsp, FastArctangentIsWithinItsBound)
{
    double worst = 0;
    for (double scale : {1e-6, 1.0, 3e4})
        for (int k = -2000; k <= 2000; ++k) {
            const double a = kPi * k / 2000;
            const double got = robust::FastAtan2(scale * std::sin(a), scale * std::cos(a));
            worst = std::max(worst, std::abs(std::remainder(got - a, 2 * kPi)));
        }
    EXPECT_LT(worst, 1.1e-5);
    EXPECT_EQ(robust::FastAtan2(0, 0), 0);
    EXPECT_NEAR(robust::FastAtan2(0, -1), kPi, 1e-5);
    EXPECT_NEAR(robust::FastAtan2(-1, 0), -kPi / 2, 1e-5);
}

TEST(RobustDsp, LowPassSectionsMakeAButterworthResponse)
{
    const double cutoff = 900.0 / 11025;
    // One section of quality 1/sqrt(2) is second order; the pair the mixer uses, fourth.
    const robust::Section second = robust::LowPassSection(cutoff, std::sqrt(0.5));
    const robust::Section a = robust::LowPassSection(cutoff, 0.5411961001461969);
    const robust::Section b = robust::LowPassSection(cutoff, 1.3065629648763766);
    for (double f : {0.0, cutoff / 2, cutoff, 1.5 * cutoff, 2 * cutoff, 0.4}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(Gain(second, f), Butterworth(2, f, cutoff), 1e-9);
        EXPECT_NEAR(Gain(a, f) * Gain(b, f), Butterworth(4, f, cutoff), 1e-9);
    }
    EXPECT_NEAR(Gain(a, cutoff) * Gain(b, cutoff), std::sqrt(0.5), 1e-9); // -3 dB at the cutoff
}

struct Tone {
    double rate, hz, amplitude = 1;
    double phase = 0;
    double next()
    {
        const double v = amplitude * std::sin(phase);
        phase = std::remainder(phase + 2 * kPi * hz / rate, 2 * kPi);
        return v;
    }
};

TEST(RobustDsp, MixerGivesTheToneFrequencyAndTheFilterGain)
{
    for (double rate : {11025.0, 22050.0})
        for (double cutoff : {900.0, 2000.0})
            for (double hz : {1500.0, 1900.0, 2300.0, 1900.0 + cutoff}) {
                SCOPED_TRACE(testing::Message() << rate << "/s, cutoff " << cutoff << ", " << hz << " Hz");
                robust::Baseband base;
                base.configure(rate, 1900, cutoff);
                Tone tone{rate, hz, 0.5};
                for (int i = 0; i < 2000; ++i) // settle
                    base.step(tone.next());
                robust::Complex sum;
                double power = 0;
                for (int i = 0; i < 4000; ++i) {
                    const robust::Complex p = base.step(tone.next());
                    sum.re += p.re;
                    sum.im += p.im;
                    power += base.power();
                }
                // The tone's image, at -(hz + centre) after the mixer, is 46 dB
                // down at the narrow cutoff but only 18 at the wide one at
                // 22050/s: it pulls the frequency by up to 25 Hz there.
                EXPECT_NEAR(base.hz(sum), hz, cutoff < 1000 ? 0.5 : 30.0);
                // A real sine of amplitude A is a complex one of A / 2 after the mixer.
                const double gain = Butterworth(4, (hz - 1900) / rate, cutoff / rate);
                EXPECT_NEAR(power / 4000, 0.0625 * gain * gain, 0.0625 * 0.02);
            }
}

TEST(RobustDsp, NotchTakesOutACarrierAndLeavesTheTone)
{
    constexpr double kRate = 11025;
    for (bool notched : {false, true}) {
        robust::Baseband base;
        base.configure(kRate, 1900, 900);
        if (notched)
            base.setNotch(1900);
        Tone tone{kRate, 1500, 0.5}, carrier{kRate, 1900, 0.25};
        for (int i = 0; i < 4000; ++i)
            base.step(tone.next() + carrier.next());
        // Pixels of four samples: their spread in frequency.
        double sq = 0;
        for (int pixel = 0; pixel < 500; ++pixel) {
            robust::Complex sum;
            for (int i = 0; i < 4; ++i) {
                const robust::Complex p = base.step(tone.next() + carrier.next());
                sum.re += p.re;
                sum.im += p.im;
            }
            sq += std::pow(base.hz(sum) - 1500, 2);
        }
        const double spread = std::sqrt(sq / 500);
        if (notched)
            EXPECT_LT(spread, 5) << "Hz";
        else
            EXPECT_GT(spread, 50) << "Hz: the carrier beats with the tone";
    }
}

TEST(RobustDsp, PowerMeterTellsSignalFromNoise)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> gauss(0, 1);
    for (double snrDb : {0.0, 10.0, 20.0}) {
        SCOPED_TRACE(snrDb);
        robust::PowerMeter meter;
        meter.clear();
        const double noise = std::pow(10, -snrDb / 10); // signal power 1
        for (int i = 0; i < 200000; ++i) {
            const double a = 0.01 * i, re = std::cos(a) + std::sqrt(noise / 2) * gauss(rng),
                         im = std::sin(a) + std::sqrt(noise / 2) * gauss(rng);
            meter.add(re * re + im * im);
        }
        // The noise is the lower edge of its measures: a little under the truth.
        EXPECT_NEAR(10 * std::log10(meter.snr()), snrDb, 2.0);
        EXPECT_LT(meter.noise(), noise * 1.05);
    }
}

// The tone meter's shares for a signal of dots alternating black and white
// at altHz (0: steady), or noise alone.
std::vector<double> Shares(double altHz, bool noise)
{
    constexpr double kRate = 11025;
    robust::Baseband base;
    base.configure(kRate, 1900, 900);
    robust::ToneMeter meter;
    meter.configure(kRate, 4, static_cast<int>(kRate / 4));
    std::mt19937 rng(5);
    std::normal_distribution<double> gauss(0, 1);
    double phase = 0;
    std::vector<double> shares(robust::kTones);
    for (int i = 0; i < 4 * static_cast<int>(kRate); ++i) {
        const bool white = altHz > 0 && std::fmod(i * altHz / kRate, 1.0) >= 0.5;
        phase += 2 * kPi * (white ? 2300 : altHz > 0 ? 1500 : 1900) / kRate;
        const double x = noise ? gauss(rng) : std::sin(phase);
        if (meter.add(base.step(x)))
            for (int k = 0; k < robust::kTones; ++k)
                shares[static_cast<std::size_t>(k)] = meter.share(static_cast<robust::ToneKind>(k));
    }
    return shares;
}

TEST(RobustDsp, ToneMeterSharesOnTonesNoiseAndGratings)
{
    const struct {
        const char* name;
        double altHz;
        bool noise;
        int tone; // the kind that should stand out, -1 none
    } cases[] = {
        {"steady tone", 0, false, -1},
        {"start tone of IOC 576", 300, false, robust::kTone300},
        {"stop tone", 450, false, robust::kTone450},
        {"start tone of IOC 288", 675, false, robust::kTone675},
        {"noise", 0, true, -1},
        {"1-dot grating at 1808 dots, 120 lpm", 1808, false, -1},
        {"2-dot grating", 904, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> shares = Shares(c.altHz, c.noise);
        for (int k = 0; k < robust::kTones; ++k)
            if (k == c.tone)
                EXPECT_GT(shares[static_cast<std::size_t>(k)], 0.8);
            else
                EXPECT_LT(shares[static_cast<std::size_t>(k)], 0.1) << k;
    }
}

TEST(RobustDsp, CarrierFinderFindsASteadyCarrierBesidePhasing)
{
    constexpr double kRate = 11025;
    for (double carrierHz : {0.0, 1200.0, 1900.0, 2650.0}) {
        SCOPED_TRACE(carrierHz);
        robust::CarrierFinder finder;
        finder.configure(kRate, 1000, 2800);
        finder.avoid(0, 1500);
        finder.avoid(1, 2300);
        // Phasing lines: black with a white pulse of 5 % every half second.
        double phase = 0;
        Tone carrier{kRate, carrierHz, 0.5};
        int judged = 0;
        for (int i = 0; i < 8 * static_cast<int>(kRate); ++i) {
            const bool white = std::fmod(i / (kRate / 2), 1.0) >= 0.95;
            phase += 2 * kPi * (white ? 2300 : 1500) / kRate;
            const double x = std::sin(phase) + (carrierHz > 0 ? carrier.next() : 0);
            if (finder.add(x)) {
                ++judged;
                EXPECT_NEAR(finder.found(), carrierHz, 1.5);
            }
        }
        EXPECT_GE(judged, 2);
    }
}

} // namespace
