// Round trip: the modulator sends a test chart with start tone, phasing,
// picture and stop tone; the demodulator, started as by Start on sync, must
// give the chart back straight and recognisable.
#include <iostream>

#include "correlation.h"
#include "demod_fixture.h"
#include "modulator/wefax.h"

namespace {

using namespace demodtest;

constexpr int kWidth = 1808; // IOC 576
constexpr int kChartRows = 200;

// The chart and the received picture as brightness planes, top row first;
// the received plane takes the phasing lines before the picture too.
Plane ChartPlane(const modulator::GreyImage& chart)
{
    return Plane{chart.width, chart.height, std::vector<float>(chart.pixels.begin(), chart.pixels.end())};
}

Plane ReceivedPlane(const platform::Bitmap& bm, int top, int rows)
{
    Plane p{bm.width(), rows, std::vector<float>(static_cast<std::size_t>(bm.width()) * rows)};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < bm.width(); ++c)
            p.v[static_cast<std::size_t>(r) * bm.width() + c] = static_cast<float>(63 - bm.pixel(c, top - r));
    return p;
}

struct RoundTrip : DemodFixture {
    std::size_t pictureStarts = 0, pictureEnds = 0, nextPictures = 0;

    // Sends the chart and receives it; returns the best match of the whole
    // picture and its slant in pixels per 100 lines.
    std::pair<Match, double> Run(unsigned rate, unsigned bits, unsigned lpm, double ppm)
    {
        Setup({.rate = rate, .bits = bits, .lpm = lpm, .pels = kWidth, .colours = 64});
        poster.onPost = [this](const Posted& p) {
            // The window's side of the start handshake: phasing search at once.
            if (p.msg == WM_NEXT_PICTURE) {
                ++nextPictures;
                x->flag = kPhasingWaitWhite;
            }
            pictureStarts += p.msg == WM_PICTURE_START;
            pictureEnds += p.msg == platform::WM_COMMAND && p.mp1 == CMD_PICTURE_END;
        };
        x->flag = kStartSearchEntry; // Start on sync

        const auto chart = modulator::MakeTestChart(kWidth, kChartRows);
        modulator::WefaxParams params;
        params.sampleRate = static_cast<int>(rate);
        params.bitsPerSample = static_cast<int>(bits);
        params.linesPerMinute = static_cast<int>(lpm);
        params.clockPpm = ppm;
        const auto bytes = modulator::ToSampleBytes(modulator::ModulateWefax(chart, params), static_cast<int>(bits));
        EXPECT_FALSE(bytes.empty());
        ProcessSoundBytes(bytes.data(), bytes.size(), bits, w.get(), poster);

        const Plane sent = ChartPlane(chart);
        const Plane got = ReceivedPlane(*bitmap, w->usMaxlines, kChartRows + params.phasingLines + 4);
        const Match whole = BestShiftCorrelation(sent, got, params.phasingLines + 4);
        return {whole, SlantPer100Rows(sent, got, whole.dy)};
    }
};

TEST_F(RoundTrip, ChartComesBackAtEveryRateWidthAndLineRate)
{
    const struct {
        unsigned rate, bits, lpm;
    } rows[] = {{22050, 16, 120}, {11025, 16, 120}, {44100, 16, 120},
                {22050, 16, 60},  {22050, 16, 90},  {22050, 8, 120}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rate << "/s " << r.bits << " bit " << r.lpm << " lpm");
        pictureStarts = pictureEnds = nextPictures = 0;
        const auto [fit, slant] = Run(r.rate, r.bits, r.lpm, 0.0);
        EXPECT_EQ(nextPictures, 1u);
        EXPECT_EQ(pictureStarts, 1u);
        EXPECT_EQ(pictureEnds, 1u); // by the stop tone, long before the last row
        EXPECT_GT(w->rcnt, 1500);
        EXPECT_EQ(x->flag, kStartSearch); // searching for the next start tone
        // At 11025/s a white half-cycle is 2.4 samples and reads up to 2 units high.
        EXPECT_NEAR(x->sWhiteFreq, 115, 2);
        EXPECT_NEAR(x->sBlackFreq, 75, 1);
        EXPECT_GE(fit.ncc, 0.88) << "dy " << fit.dy << " dx " << fit.dx;
        EXPECT_LE(std::abs(slant), 1.0) << "pixels per 100 lines";
        std::cout << r.rate << "/s " << r.bits << " bit " << r.lpm << " lpm: white " << x->sWhiteFreq << " black "
                  << x->sBlackFreq << " ncc " << fit.ncc << " shift " << fit.dy << "," << fit.dx << " slant " << slant
                  << "\n";
    }
}

TEST_F(RoundTrip, SenderClockErrorSlantsThePicture)
{
    // +20 ppm: lines 0.22 samples longer at 22050/s, about 3.6 pixels per
    // 100 lines of 1808; the skew tool corrects such a drift.
    const auto [fit, slant] = Run(22050, 16, 120, 20.0);
    std::cout << "slant at +20 ppm: " << slant << " pixels per 100 lines\n";
    RecordProperty("slant_px_per_100_lines_at_20ppm", std::to_string(slant));
    EXPECT_EQ(pictureEnds, 1u);
    EXPECT_NEAR(slant, 3.6, 1.0);
}

TEST_F(RoundTrip, Ioc288IsReceivedWithStartNowOnly)
{
    // IOC 288 stations start with 675 Hz, outside the start-tone range:
    // Start on sync waits; Start now writes the lines at once.
    modulator::WefaxParams params;
    params.ioc = 288;
    const auto chart = modulator::MakeTestChart(904, kChartRows);
    const auto bytes = modulator::ToSampleBytes(modulator::ModulateWefax(chart, params), 16);
    for (const bool startNow : {false, true}) {
        SCOPED_TRACE(startNow ? "Start now" : "Start on sync");
        Setup({.rate = 22050, .bits = 16, .lpm = 120, .pels = 904, .colours = 64});
        nextPictures = 0;
        poster.onPost = [this](const Posted& p) { nextPictures += p.msg == WM_NEXT_PICTURE; };
        x->flag = startNow ? kPicture : kStartSearchEntry;
        ProcessSoundBytes(bytes.data(), bytes.size(), 16, w.get(), poster);
        EXPECT_EQ(nextPictures, 0u);
        // Start tone, phasing, picture and stop tone: about 230 lines in all.
        if (startNow)
            EXPECT_LT(w->rcnt, w->usMaxlines - 200);
        else
            EXPECT_EQ(w->rcnt, w->usMaxlines);
    }
}

} // namespace
