// The per-sample and half-cycle steps: extremum location, frequency, grey
// level, black/white decision, spectrum and input level.
#include "demod_fixture.h"

namespace {

using namespace demodtest;

struct HalfCycleTest : DemodFixture {};

TEST_F(HalfCycleTest, ParabolaVertexAroundAnExtremum)
{
    const struct {
        double d2, d1, d0, peak;
    } rows[] = {
        {0, 10, 0, 1.0},    {0, 10, 5, 5.0 / 6.0},
        {10, 10, 0, 1.5},   // flat top: the vertex lies between the equal samples
        {0, -10, 0, 1.0},   // a minimum
        {-10, -10, 0, 1.5}, // flat bottom
    };
    for (const auto& r : rows) {
        x->dSample_2 = r.d2;
        x->dSample_1 = r.d1;
        x->dSample = r.d0;
        x->dFcnt = 4.0;
        ChkFreq(w.get(), poster);
        EXPECT_DOUBLE_EQ(x->dFcnt, r.peak) << r.d2 << "," << r.d1 << "," << r.d0; // the next half period starts here
    }
}

TEST_F(HalfCycleTest, FlatTopEndsOnlyAtTheFirstLowerSample)
{
    // Rising to a flat top of two equal samples; the maximum is found at the
    // sample after them, with the vertex 1.5 samples back.
    x->fIncrease = 1;
    const std::int16_t samples[] = {0, 5, 10, 10, 0};
    std::int32_t spectrum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        ProcessSamples16(&samples[i], 1, w.get(), poster);
        EXPECT_EQ(x->fIncrease, 1u) << "sample " << i;
    }
    for (int v : x->aintSpectrum1)
        spectrum += v;
    EXPECT_EQ(spectrum, 0);
    ProcessSamples16(&samples[4], 1, w.get(), poster);
    EXPECT_EQ(x->fIncrease, 0u);
    EXPECT_DOUBLE_EQ(x->dFcnt, 1.5 + 1.0); // the vertex, then this sample counted
}

TEST_F(HalfCycleTest, FrequencyFromHalfPeriodAt11025)
{
    Setup({.rate = 11025, .colours = 16});
    const struct {
        double T;
        std::int16_t freq;
        int shade;
    } rows[] = {
        {3.675, 75, 15}, // 1500 Hz: grey 16, limited to black
        {2.9013, 95, 7}, // about 1900 Hz (95.0005): just above the centre
        {2.3967391304347827, 115, 0},
        {2.625, 105, 4},
    };
    for (const auto& r : rows) {
        HalfCycle(r.T);
        EXPECT_EQ(x->sScaleFreq, r.freq) << r.T;
        EXPECT_EQ(x->cShade, r.shade) << r.T;
    }
}

TEST_F(HalfCycleTest, GreyLevelAndPolarity)
{
    const struct {
        std::uint16_t colours;
        bool positive;
        double f;
        int shade;
        bool black;
    } rows[] = {
        {16, true, 75.0, 15, true},   {16, true, 95.0, 8, true},    {16, true, 95.5, 7, false},
        {16, true, 115.0, 0, false},  {16, false, 75.0, 0, false},  {16, false, 95.0, 8, false},
        {16, false, 95.5, 8, true},   {16, false, 115.0, 15, true}, {2, true, 95.0, 1, true},
        {2, true, 95.5, 0, false},    // 0.975 written as white
        {256, true, 200.0, 0, false}, // far above white: limited to 0
    };
    for (const auto& r : rows) {
        Setup({.rate = 11025, .colours = r.colours});
        x->fPositive = r.positive;
        HalfCycleAtFreq(r.f);
        EXPECT_EQ(x->cShade, r.shade) << r.colours << " " << r.positive << " " << r.f;
        EXPECT_EQ(x->cBorW & 1, r.black ? 1 : 0) << r.colours << " " << r.positive << " " << r.f;
    }
}

TEST_F(HalfCycleTest, SpectrumBinsAndHistoryOfFourHalfCycles)
{
    HalfCycleAtFreq(75.5);
    HalfCycleAtFreq(250.0); // above 4000 Hz: the last bin
    HalfCycle(-3.0);        // a negative estimate is not counted
    EXPECT_EQ(x->aintSpectrum1[75], 1);
    EXPECT_EQ(x->aintSpectrum1[199], 1);
    int total = 0;
    for (int v : x->aintSpectrum1)
        total += v;
    EXPECT_EQ(total, 2);
    HalfCycle(0.0); // no time between the vertices: frequency 0
    EXPECT_EQ(x->sScaleFreq, 0);
    HalfCycle(1e-12); // almost none: saturates instead of overflowing
    EXPECT_EQ(x->sScaleFreq, -1);
    EXPECT_LT(x->cBorW, 16);
}

TEST_F(HalfCycleTest, InputLevelOverBlocksOf101Extrema)
{
    Setup({.bits = 8});
    for (int i = 0; i < 101; ++i) {
        x->dSample_2 = 128.0;
        x->dSample_1 = i < 100 ? 128.0 + 40.0 : 0.0; // the 101st is not summed
        x->dSample = 128.0;
        x->dFcnt = 4.0;
        ChkFreq(w.get(), poster);
        if (i < 100) {
            EXPECT_EQ(x->dAvgSamp1, 0.0);
        }
    }
    EXPECT_DOUBLE_EQ(x->dAvgSamp1, 40.0);
    EXPECT_EQ(x->intNumSamp, 0);
    EXPECT_EQ(x->dTotSamp, 0.0);
}

TEST_F(HalfCycleTest, TonesAreMeasuredAtEveryRateAndWidth)
{
    const struct {
        unsigned rate, bits;
    } rows[] = {{11025, 8}, {22050, 16}, {44100, 16}, {44100, 8}};
    for (const auto& r : rows) {
        Setup({.rate = r.rate, .bits = r.bits});
        ToneWriter t(r.rate);
        t.tone(1900.0, 0.2);
        std::fill(std::begin(x->aintSpectrum1), std::end(x->aintSpectrum1), 0);
        if (r.bits == 8) {
            std::vector<std::uint8_t> bytes;
            for (std::int16_t v : t.out)
                bytes.push_back(static_cast<std::uint8_t>(128 + v / 256));
            ProcessSamples8(bytes.data(), bytes.size(), w.get(), poster);
        } else {
            Feed(t.out);
        }
        // Nearly every half-cycle lands within one unit of 95.
        const int near = x->aintSpectrum1[94] + x->aintSpectrum1[95];
        int total = 0;
        for (int v : x->aintSpectrum1)
            total += v;
        EXPECT_GT(near, total * 9 / 10) << r.rate << "/" << r.bits;
        EXPECT_NEAR(total, 0.2 * 3800, 4) << r.rate << "/" << r.bits;
    }
}

TEST_F(HalfCycleTest, ExtremeSixteenBitValuesAreSamples)
{
    const std::int16_t samples[] = {0, -32768, 32767, -32768, 32767, -32768};
    Feed({std::begin(samples), std::end(samples)});
    EXPECT_GT(x->aintSpectrum1[199], 0); // every sample an extremum: 11025 Hz
}

} // namespace
