// Round trip: the modulator sends a test chart with start tone, phasing,
// picture and stop tone; the demodulator, started as by Start on sync, must
// give the chart back straight and recognisable.
#include <iostream>

#include "demod_fixture.h"
#include "modulator/wefax.h"

namespace {

using namespace demodtest;

constexpr int kWidth = 1808; // IOC 576
constexpr int kChartRows = 200;

// Brightness of received row r (0 = first line received) and column c.
struct Picture {
    const platform::Bitmap* bm;
    int top;
    double at(int r, int c) const { return 63 - bm->pixel(c, top - r); }
};

// Normalised cross-correlation of chart rows [r0, r1) with the received
// picture moved down by dv rows and right by dh columns, on every step-th
// row and column.
double Ncc(const modulator::GreyImage& chart, const Picture& got, int r0, int r1, int dv, int dh, int step = 1)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (int r = r0; r < r1; r += step)
        for (int c = 64; c < kWidth - 64; c += step) {
            const double a = chart.pixels[static_cast<std::size_t>(r) * kWidth + c];
            const double b = got.at(r + dv, c + dh);
            sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, n += 1;
        }
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
}

struct Fit {
    int dv = 0, dh = 0;
    double ncc = -1;
};

// Best shift for a band of chart rows, the vertical one searched over the
// phasing lines that precede the picture: coarse on a grid, then exact
// around the coarse best.
Fit BestFit(const modulator::GreyImage& chart, const Picture& got, int r0, int r1, int dvFrom, int dvTo)
{
    Fit coarse;
    for (int dv = dvFrom; dv <= dvTo; ++dv)
        for (int dh = -60; dh <= 60; ++dh) {
            const double v = Ncc(chart, got, r0, r1, dv, dh, 4);
            if (v > coarse.ncc)
                coarse = {dv, dh, v};
        }
    Fit best;
    for (int dv = std::max(dvFrom, coarse.dv - 1); dv <= std::min(dvTo, coarse.dv + 1); ++dv)
        for (int dh = coarse.dh - 2; dh <= coarse.dh + 2; ++dh) {
            const double v = Ncc(chart, got, r0, r1, dv, dh);
            if (v > best.ncc)
                best = {dv, dh, v};
        }
    return best;
}

struct RoundTrip : DemodFixture {
    std::size_t pictureStarts = 0, pictureEnds = 0, nextPictures = 0;

    // Sends the chart and receives it; returns the fit of the whole picture and
    // the slant in pixels per 100 lines between its top and bottom bands.
    std::pair<Fit, double> Run(unsigned rate, unsigned bits, unsigned lpm, double ppm)
    {
        Setup({.rate = rate, .bits = bits, .lpm = lpm, .pels = kWidth, .colours = 64});
        poster.onPost = [this](const Posted& p) {
            // The window's side of the start handshake: phasing search at once.
            if (p.msg == WM_NEXT_PICTURE) {
                ++nextPictures;
                x->flag = 3;
            }
            pictureStarts += p.msg == WM_PICTURE_START;
            pictureEnds += p.msg == platform::WM_COMMAND && p.mp1 == CMD_PICTURE_END;
        };
        x->flag = 1; // Start on sync

        const auto chart = modulator::MakeTestChart(kWidth, kChartRows);
        modulator::WefaxParams params;
        params.sampleRate = static_cast<int>(rate);
        params.bitsPerSample = static_cast<int>(bits);
        params.linesPerMinute = static_cast<int>(lpm);
        params.clockPpm = ppm;
        const auto bytes = modulator::ToSampleBytes(modulator::ModulateWefax(chart, params), static_cast<int>(bits));
        EXPECT_FALSE(bytes.empty());
        ProcessSoundBytes(bytes.data(), bytes.size(), bits, w.get(), poster);

        const Picture got{bitmap.get(), w->usMaxlines};
        const Fit whole = BestFit(chart, got, 0, kChartRows, 0, params.phasingLines);
        const Fit topBand = BestFit(chart, got, 0, 40, whole.dv, whole.dv);
        const Fit bottomBand = BestFit(chart, got, kChartRows - 40, kChartRows, whole.dv, whole.dv);
        return {whole, (bottomBand.dh - topBand.dh) * 100.0 / (kChartRows - 40)};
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
        EXPECT_EQ(x->flag, 2); // searching for the next start tone
        // At 11025/s a white half-cycle is 2.4 samples and reads up to 2 units high.
        EXPECT_NEAR(x->sWhiteFreq, 115, 2);
        EXPECT_NEAR(x->sBlackFreq, 75, 1);
        EXPECT_GE(fit.ncc, 0.88) << "dv " << fit.dv << " dh " << fit.dh;
        EXPECT_LE(std::abs(slant), 1.0) << "pixels per 100 lines";
        std::cout << r.rate << "/s " << r.bits << " bit " << r.lpm << " lpm: white " << x->sWhiteFreq << " black "
                  << x->sBlackFreq << " ncc " << fit.ncc << " shift " << fit.dv << "," << fit.dh << " slant " << slant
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
        x->flag = startNow ? 9 : 1;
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
