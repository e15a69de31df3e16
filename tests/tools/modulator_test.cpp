// The modulator's signal read back: tone frequencies, start and stop tone
// alternation, phasing, exact line timing with and without clock error,
// noise level, and the sample bytes.
#include "modulator/channel.h"
#include "modulator/wefax.h"
#include "signal_probe.h"

#include <gtest/gtest.h>

using modulator::GreyImage;
using modulator::WefaxParams;

namespace {

GreyImage uniform(int width, int height, std::uint8_t v)
{
    return GreyImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, v)};
}

// Picture lines only: no tones, no phasing, no tail.
WefaxParams linesOnly(int rate)
{
    WefaxParams p;
    p.sampleRate = rate;
    p.startSeconds = p.stopSeconds = p.tailSeconds = 0;
    p.phasingLines = 0;
    return p;
}

} // namespace

TEST(Modulator, PixelValueSetsTheFrequency)
{
    struct Case {
        int rate;
        std::uint8_t value;
        double offsetHz;
        double hz;
    } cases[] = {
        {11025, 0, 0, 1500},     {22050, 255, 0, 2300}, {44100, 128, 0, 1500 + 800 * 128 / 255.0},
        {22050, 64, 0, 1700.78}, {22050, 0, 120, 1620}, {11025, 255, -80, 2220},
    };
    for (const Case& c : cases) {
        WefaxParams p = linesOnly(c.rate);
        p.freqOffsetHz = c.offsetHz;
        std::vector<float> s = modulator::ModulateWefax(uniform(100, 2, c.value), p);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(c.rate)); // two lines at 120 per minute
        EXPECT_NEAR(probe::ZeroCrossingHz(s, 0, s.size(), c.rate), c.hz, 0.5) << c.rate << " " << int(c.value);
        EXPECT_NEAR(probe::FreqNear(s, s.size() / 3, c.rate), c.hz, 0.1);
    }
}

TEST(Modulator, StartAndStopTonesAlternateAtTheirRates)
{
    struct Case {
        int ioc;
        int rate;
        double startHz;
    } cases[] = {{576, 44100, 300}, {288, 44100, 675}, {576, 11025, 300}};
    for (const Case& c : cases) {
        WefaxParams p = linesOnly(c.rate);
        p.ioc = c.ioc;
        p.startSeconds = 2;
        p.stopSeconds = 1;
        p.tailSeconds = 0.5;
        std::vector<float> s = modulator::ModulateWefax(GreyImage{}, p);
        modulator::WefaxLayout l = modulator::PlanWefax({GreyImage{}}, p).at(0);
        ASSERT_EQ(s.size(), l.end);
        // Black-to-white changes per second, over each tone.
        auto rate = [&](std::size_t from, std::size_t to) {
            char last = '?';
            int changes = 0;
            for (std::size_t n = from; n < to; ++n) {
                char t = probe::ToneAt(s, n, c.rate);
                if (t == '?')
                    continue;
                changes += last == 'b' && t == 'w';
                last = t;
            }
            return changes / (static_cast<double>(to - from) / c.rate);
        };
        EXPECT_NEAR(rate(l.startTone, l.firstLine), c.startHz, 1.0) << c.ioc << " " << c.rate;
        EXPECT_NEAR(rate(l.stopTone, l.tail), modulator::kStopToneHz, 1.5) << c.ioc << " " << c.rate;
        for (std::size_t n = l.tail + 2; n < l.end - 1; n += 97)
            EXPECT_NE(probe::ToneAt(s, n, c.rate), 'w') << "the tail is black";
    }
}

TEST(Modulator, LinesStartExactlyOnTheirSample)
{
    // Rows: black on the left half, white on the right, so each line starts with a white-to-black step.
    GreyImage picture = uniform(200, 150, 0);
    for (int r = 0; r < picture.height; ++r)
        std::fill_n(picture.pixels.begin() + r * 200 + 100, 100, 255);
    struct Case {
        int rate, lpm;
        double ppm;
    } cases[] = {{11025, 120, 0}, {44100, 90, 0}, {22050, 120, 180}, {11025, 60, -250}, {44100, 120, -33.3}};
    for (const Case& c : cases) {
        WefaxParams p = linesOnly(c.rate);
        p.linesPerMinute = c.lpm;
        p.clockPpm = c.ppm;
        p.phasingLines = 3;
        p.leadingSilenceSeconds = 0.25;
        std::vector<float> s = modulator::ModulateWefax(picture, p);
        modulator::WefaxLayout l = modulator::PlanWefax({picture}, p).at(0);
        double spl = c.rate * 60.0 / c.lpm * (1 + c.ppm * 1e-6);
        ASSERT_EQ(l.firstLine, static_cast<std::size_t>(std::llround(c.rate * 0.25)));
        ASSERT_EQ(s.size(), l.firstLine + static_cast<std::size_t>(std::llround(153 * spl)));

        int checked = 0;
        for (int k = 1; k < 153; ++k) {
            auto start = l.firstLine + static_cast<std::size_t>(std::llround(k * spl));
            ASSERT_EQ(l.LineStart(k), start);
            // Whole-step samples before the start are white, from the start on black; the one between is neither.
            for (std::size_t n = start - 30; n < start + 30; ++n) {
                char t = probe::ToneAt(s, n, c.rate);
                char want = n + 1 < start ? 'w' : n + 1 == start ? '?' : 'b';
                checked += t != '?';
                ASSERT_TRUE(t == '?' || t == want) << "line " << k << " sample " << int(n - start) << " ppm " << c.ppm;
            }
        }
        EXPECT_GT(checked, 152 * 40);

        // Phasing lines: black, then a white pulse of 5 % ending where the next line begins.
        for (int k = 0; k < 3; ++k) {
            auto pulse = l.firstLine + static_cast<std::size_t>((k + 0.95) * spl);
            EXPECT_EQ(probe::Tone(probe::FreqNear(s, pulse - 20, c.rate)), 'b');
            EXPECT_EQ(probe::Tone(probe::FreqNear(s, pulse + 4, c.rate)), 'w');
        }
        EXPECT_EQ(s[l.firstLine - 1], 0.0f) << "leading silence";
    }
}

TEST(Modulator, NoiseHasTheAskedRatioIn3kHz)
{
    GreyImage picture = modulator::MakeTestChart(300, 40);
    for (auto [rate, snr] : {std::pair{11025, 20.0}, {22050, 10.0}, {44100, 3.0}}) {
        WefaxParams p = linesOnly(rate);
        p.amplitude = 0.1; // far from clipping
        std::vector<float> clean = modulator::ModulateWefax(picture, p);
        p.snrDb = snr;
        std::vector<float> noisy = modulator::ModulateWefax(picture, p);
        ASSERT_EQ(noisy.size(), clean.size());
        EXPECT_EQ(modulator::ModulateWefax(picture, p), noisy) << "same seed, same noise";
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            signal += double(clean[i]) * clean[i];
            noise += double(noisy[i] - clean[i]) * (noisy[i] - clean[i]);
        }
        // White noise: the share in 3 kHz of the band up to rate / 2.
        double inBand = noise * 3000.0 / (rate / 2.0);
        EXPECT_NEAR(10 * std::log10(signal / inBand), snr, 0.2) << rate;
        p.seed = 2;
        EXPECT_NE(modulator::ModulateWefax(picture, p), noisy) << "another seed, other noise";
    }
}

TEST(Modulator, CarrierHasTheAskedLevelAndTheSumKeepsThePeak)
{
    GreyImage picture = modulator::MakeTestChart(300, 20);
    WefaxParams p = linesOnly(22050);
    const std::vector<float> fax = modulator::ModulateWefax(picture, p);
    p.carrierHz = 1200;
    p.carrierDb = -6;
    const std::vector<float> both = modulator::ModulateWefax(picture, p);
    ASSERT_EQ(both.size(), fax.size());
    // The fax is sent 1 / (1 + c) as loud; what is left is the carrier alone.
    const double c = std::pow(10.0, -6 / 20.0), scale = 1 / (1 + c);
    double faxPower = 0, carrierPower = 0, peak = 0;
    for (std::size_t i = 0; i < fax.size(); ++i) {
        const double rest = both[i] - scale * fax[i];
        faxPower += scale * scale * fax[i] * fax[i];
        carrierPower += rest * rest;
        peak = std::max(peak, std::abs(double(both[i])));
    }
    EXPECT_NEAR(10 * std::log10(carrierPower / faxPower), -6, 0.05);
    EXPECT_LE(peak, p.amplitude + 1e-6);
    double fading = 0, delay = 0;
    EXPECT_TRUE(modulator::HfChannelPreset("moderate", fading, delay));
    EXPECT_EQ(fading, 0.5);
    EXPECT_EQ(delay, 1);
    EXPECT_TRUE(modulator::HfChannelPreset("disturbed", fading, delay));
    EXPECT_EQ(fading, 1);
    EXPECT_EQ(delay, 2);
    EXPECT_FALSE(modulator::HfChannelPreset("quiet", fading, delay));
}

TEST(Modulator, SeveralPicturesFollowEachOther)
{
    WefaxParams p;
    p.sampleRate = 11025;
    p.leadingSilenceSeconds = 1;
    GreyImage a = uniform(50, 4, 0), b = uniform(80, 7, 255);
    std::vector<modulator::WefaxLayout> plan = modulator::PlanWefax({a, b}, p);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].startTone, 11025u);
    EXPECT_EQ(plan[1].startTone, plan[0].end);
    EXPECT_EQ(plan[1].pictureLines, 7);
    EXPECT_EQ(modulator::ModulateWefax({a, b}, p).size(), plan[1].end);
    EXPECT_EQ(plan[1].firstLine + static_cast<std::size_t>(std::llround((p.phasingLines + 7) * 5512.5)),
              plan[1].stopTone);
}

TEST(Modulator, RefusesWhatItCannotSend)
{
    WefaxParams p;
    p.linesPerMinute = 100;
    EXPECT_EQ(modulator::CheckWefaxParams(p), "The line rate must be 60, 90 or 120 lines per minute");
    EXPECT_TRUE(modulator::ModulateWefax(uniform(10, 1, 0), p).empty());
    GreyImage broken{10, 10, std::vector<std::uint8_t>(5)};
    EXPECT_TRUE(modulator::ModulateWefax(broken, WefaxParams{}).empty());
}

TEST(Modulator, SampleBytes)
{
    std::vector<float> s{-1.0f, 0.0f, 1.0f, 0.5f};
    EXPECT_EQ(modulator::ToSampleBytes(s, 8), (std::vector<std::uint8_t>{1, 128, 255, 192}));
    EXPECT_EQ(modulator::ToSampleBytes(s, 16),
              (std::vector<std::uint8_t>{0x01, 0x80, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x40}));
}

TEST(Modulator, HfChannelFadesTwoPathsAndLimitsTheNoise)
{
    // A steady grey through two fading paths: the mean power is kept, the
    // envelope goes through deep fades, and the tone's frequency survives.
    GreyImage grey = uniform(100, 240, 128); // 2 minutes at 120 lpm
    WefaxParams p = linesOnly(11025);
    std::vector<float> steady = modulator::ModulateWefax(grey, p);
    p.fadingHz = 1;
    p.delayMs = 2;
    std::vector<float> faded = modulator::ModulateWefax(grey, p);
    ASSERT_EQ(faded.size(), steady.size());
    double steadyPower = 0, fadedPower = 0;
    for (std::size_t i = 0; i < steady.size(); ++i) {
        steadyPower += double(steady[i]) * steady[i];
        fadedPower += double(faded[i]) * faded[i];
    }
    EXPECT_NEAR(fadedPower / steadyPower, 1.0, 0.5);
    double weakest = 1e9, strongest = 0;
    for (std::size_t from = 0; from + 1102 <= faded.size(); from += 1102) { // 0.1 s blocks
        double sum = 0;
        for (std::size_t i = from; i < from + 1102; ++i)
            sum += double(faded[i]) * faded[i];
        weakest = std::min(weakest, sum);
        strongest = std::max(strongest, sum);
    }
    EXPECT_GT(10 * std::log10(strongest / weakest), 15.0) << "Rayleigh fades are deep";

    // Noise limited to 300-3300 Hz: what is left at 4500 Hz is far below the band.
    std::vector<float> noise(11025 * 4, 0.0f);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] =
            static_cast<float>(std::sin(i * 2.0 * M_PI * 1900 / 11025) + std::sin(i * 2.0 * M_PI * 4500 / 11025));
    modulator::LimitToPassband(noise, 11025, 300, 3300);
    auto level = [&noise](double hz) {
        double re = 0, im = 0;
        for (std::size_t i = 11025; i < noise.size(); ++i) {
            re += noise[i] * std::cos(i * 2.0 * M_PI * hz / 11025);
            im += noise[i] * std::sin(i * 2.0 * M_PI * hz / 11025);
        }
        return std::hypot(re, im);
    };
    EXPECT_NEAR(level(1900) / (noise.size() - 11025) * 2, 1.0, 0.05);
    EXPECT_LT(20 * std::log10(level(4500) / level(1900)), -30.0);
}
