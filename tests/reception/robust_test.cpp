// The robust front end against recordings made with the modulator's HF
// channel: the chart at every rate and line rate, through noise, fading,
// tuning offset and clock error, and IOC 288; phasing never in the picture;
// no early end on fine patterns; nothing started by noise alone. The floors
// are generous: the fidelity benchmark gives the real figures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "modulator/channel.h"
#include "modulator/wefax.h"
#include "offline_receiver.h"

namespace {

struct Sent {
    std::vector<std::uint8_t> bytes;
    Plane chart;
};

Sent Send(unsigned rate, unsigned lpm, int ioc, const modulator::Conditions& c, const modulator::GreyImage& chart,
          int phasing = 20)
{
    modulator::WefaxParams p;
    p.sampleRate = static_cast<int>(rate);
    p.linesPerMinute = static_cast<int>(lpm);
    p.ioc = ioc;
    p.width = chart.width;
    c.applyTo(p);
    p.phasingLines = phasing;
    p.stopSeconds = 3;
    return {modulator::ToSampleBytes(modulator::ModulateWefax(chart, p), 16),
            Plane{chart.width, chart.height, std::vector<float>(chart.pixels.begin(), chart.pixels.end())}};
}

constexpr int kRows = 80;

TEST(RobustFrontEnd, ReceivesTheChartInRealConditions)
{
    const struct Case {
        const char* name;
        unsigned rate, lpm;
        modulator::Conditions channel;
        double floor;
    } cases[] = {
        {"clean 11025/s", 11025, 120, {}, 0.95},
        {"clean 22050/s", 22050, 120, {}, 0.95},
        {"clean 44100/s", 44100, 120, {}, 0.95},
        {"clean 60 lpm", 22050, 60, {}, 0.95},
        {"clean 90 lpm", 11025, 90, {}, 0.95},
        {"10 dB in a receiver's passband", 22050, 120, {.snr = 10, .passLo = 300, .passHi = 3300}, 0.85},
        {"HF 10 dB, moderate fading", 11025, 120, {.snr = 10, .fading = 0.5, .passLo = 300, .passHi = 3300}, 0.7},
        {"tuned 100 Hz high", 11025, 120, {.offset = 100}, 0.93},
        {"tuned 100 Hz low", 11025, 120, {.offset = -100}, 0.93},
        {"sender clock -60 ppm", 22050, 120, {.ppm = -60}, 0.93},
    };
    const auto chart = modulator::MakeTestChart(1808, kRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sent sent = Send(c.rate, c.lpm, 576, c.channel, chart);
        OfflineSetup setup;
        setup.rate = c.rate;
        setup.lpm = c.lpm;
        const OfflineResult got = ReceiveOffline(sent.bytes, setup);
        const Fidelity f = Score(got, sent.chart);
        EXPECT_EQ(got.startTones, 1);
        EXPECT_EQ(got.pictureStarts, 1);
        EXPECT_EQ(got.pictureEnds, 1); // by the stop tone
        EXPECT_NEAR(got.rows, kRows, 3);
        EXPECT_GE(f.ncc, c.floor);
        EXPECT_LT(std::abs(f.slant), 1.0) << "dots per 100 lines";
        EXPECT_STREQ(got.quality.szFrontEnd, "robust");
        EXPECT_TRUE(got.quality.fPhasingFound);
        EXPECT_NEAR(got.quality.dBlackHz, 1500 + c.channel.offset, 40);
        EXPECT_NEAR(got.quality.dWhiteHz, 2300 + c.channel.offset, 40);
    }
}

TEST(RobustFrontEnd, KeepsEveryDotOfAGoodSignalAndRepairsFades)
{
    // The detail chart's 1- and 2-dot gratings, thin lines and text need
    // the wide band on a clean signal; a faded one stays narrow and has
    // rows repaired; a carrier is found and notched. Floors a little under
    // what they measure at this size.
    modulator::Conditions moderate{.snr = 10, .passLo = 300, .passHi = 3300};
    ASSERT_TRUE(modulator::HfChannelPreset("moderate", moderate.fading, moderate.delay));
    const struct Case {
        const char* name;
        unsigned rate;
        modulator::Conditions channel;
        bool detail;
        double floor, bandwidthHz;
    } cases[] = {
        {"detail, clean, 11025/s", 11025, {}, true, 0.97, 4000},
        {"detail, clean, 22050/s", 22050, {}, true, 0.975, 4000},
        {"detail, clean, 44100/s", 44100, {}, true, 0.975, 4000},
        {"moderate 10 dB, noise after the channel", 22050, moderate, false, 0.88, 1800},
        {"carrier 1900 Hz -6 dB", 22050, {.carrierHz = 1900, .carrierDb = -6}, false, 0.97, 4000},
    };
    constexpr int kDetailRows = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chart =
            c.detail ? modulator::MakeDetailChart(1808, kDetailRows) : modulator::MakeTestChart(1808, kDetailRows);
        const Sent sent = Send(c.rate, 120, 576, c.channel, chart);
        OfflineSetup setup;
        setup.rate = c.rate;
        const OfflineResult got = ReceiveOffline(sent.bytes, setup);
        const Fidelity f = Score(got, sent.chart);
        EXPECT_NEAR(got.rows, kDetailRows, 3);
        EXPECT_GE(f.ncc, c.floor);
        // The sender's clock is exact: the phasing lines must not make up a slant.
        if (c.detail) {
            EXPECT_LT(std::abs(got.quality.dSlantPer100), 0.1) << "dots per 100 lines";
        }
        EXPECT_NEAR(got.quality.dBandwidthHz, c.bandwidthHz, 0.05 * c.bandwidthHz);
        if (c.channel.fading > 0)
            EXPECT_GT(got.quality.lRowsRepaired, 0);
        else
            EXPECT_EQ(got.quality.lRowsRepaired, 0);
        if (c.channel.carrierHz > 0)
            EXPECT_NEAR(got.quality.dCarrierHz, c.channel.carrierHz, 3);
        else
            EXPECT_TRUE(std::isnan(got.quality.dCarrierHz));
    }
}

TEST(RobustFrontEnd, StartToneChoosesTheIndexOfCooperation)
{
    // A 675 Hz start tone means IOC 288: square dots need half the dots of
    // an IOC 576 setting; a 300 Hz tone with an IOC 288 setting, twice.
    const struct {
        int sentIoc, sentWidth;
        unsigned storedIoc, storedPels, expectedPels;
        double tone;
    } cases[] = {
        {288, 904, 576, 1808, 904, 675},
        {576, 1808, 288, 904, 1808, 300},
        {288, 904, 288, 904, 904, 675},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "IOC " << c.sentIoc << " with a setting of " << c.storedPels);
        const auto chart = modulator::MakeTestChart(c.sentWidth, kRows);
        const Sent sent = Send(11025, 120, c.sentIoc, {}, chart);
        OfflineSetup setup;
        setup.rate = 11025;
        setup.ioc = c.storedIoc;
        setup.pels = c.storedPels;
        const OfflineResult got = ReceiveOffline(sent.bytes, setup);
        EXPECT_EQ(got.pels, c.expectedPels);
        EXPECT_EQ(got.quality.dStartToneHz, c.tone);
        EXPECT_GE(Score(got, sent.chart).ncc, 0.93);
    }
}

TEST(RobustFrontEnd, PictureStartsWherePhasingEnds)
{
    const auto chart = modulator::MakeTestChart(1808, 60);
    for (int phasing : {5, 20, 1000}) {
        SCOPED_TRACE(testing::Message() << phasing << " phasing lines");
        const Sent sent = Send(11025, 120, 576, {.snr = 20}, chart, phasing);
        OfflineSetup setup;
        setup.rate = 11025;
        const OfflineResult got = ReceiveOffline(sent.bytes, setup);
        ASSERT_EQ(got.pictureStarts, 1);
        // The chart's first rows are its black border: no phasing row above.
        EXPECT_NEAR(got.rows, 60, 2);
        double first = 0;
        for (int c = 100; c < 1700; ++c)
            first += got.picture.v[static_cast<std::size_t>(c)];
        EXPECT_LT(first / 1600, 16) << "the first row is not the chart's black border";
        EXPECT_GE(Score(got, sent.chart).ncc, 0.93);
    }
}

TEST(RobustFrontEnd, FinePatternsNeverEndThePicture)
{
    // Gratings, checkerboards and hatching alternating at and near the stop
    // tone's 450 Hz, at each line rate; only the stop tone ends the picture.
    const auto chart = modulator::MakePatternChart(1808, 90);
    for (unsigned lpm : {60u, 90u, 120u}) {
        SCOPED_TRACE(testing::Message() << lpm << " lpm");
        const Sent sent = Send(11025, lpm, 576, {}, chart);
        OfflineSetup setup;
        setup.rate = 11025;
        setup.lpm = lpm;
        const OfflineResult got = ReceiveOffline(sent.bytes, setup);
        EXPECT_EQ(got.pictureEnds, 1);
        EXPECT_GE(got.rows, 90);
        EXPECT_LE(got.rows, 92);
    }
}

TEST(RobustFrontEnd, NoiseAloneStartsNothing)
{
    // Ten minutes of noise in a receiver's passband, loud and quiet.
    constexpr unsigned kRate = 11025;
    std::vector<float> noise(static_cast<std::size_t>(kRate) * 600);
    std::mt19937 rng(7);
    std::normal_distribution<float> gauss(0.0f, 0.25f);
    for (float& v : noise)
        v = gauss(rng);
    modulator::LimitToPassband(noise, kRate, 300, 3300);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] *= (i / (kRate * 60)) % 2 == 0 ? 1.0f : 0.05f;
    OfflineSetup setup;
    setup.rate = kRate;
    const OfflineResult got = ReceiveOffline(modulator::ToSampleBytes(noise, 16), setup);
    EXPECT_EQ(got.startTones, 0);
    EXPECT_EQ(got.pictureStarts, 0);
}

} // namespace
