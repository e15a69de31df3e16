// Recordings from senders unlike our own modulator's default, through the
// robust front end: start and stop as plain tones, another line rate than
// the one set, a fast or slow clock with few phasing lines, no phasing, a
// phasing pulse centred on the line start, a recording joined late. And
// signals that must start and end nothing: a carrier, RTTY, speech-band
// noise bursts, a steady tone at a start tone's own frequency.
#include <gtest/gtest.h>

#include <cmath>

#include "modulator/wefax.h"
#include "offline_receiver.h"

namespace {

constexpr int kRows = 80;
constexpr unsigned kRate = 11025;

struct Form {
    const char* name;
    unsigned lpm = 120, setLpm = 120;
    int ioc = 576;
    bool tone = false, centred = false, startNow = false;
    int phasing = 20;
    double ppm = 0, snr = INFINITY, skip = 0;
    int rows = kRows;
    // What the picture must show.
    unsigned expectLpm = 120;
    bool detected = true;
    int maxLineStart = 2; // dots off the chart's line start
    double minNcc = 0.93;
};

struct Received {
    OfflineResult got;
    Fidelity f;
};

Received SendAndReceive(const Form& c)
{
    modulator::WefaxParams p;
    p.sampleRate = static_cast<int>(kRate);
    p.linesPerMinute = static_cast<int>(c.lpm);
    p.ioc = c.ioc;
    p.width = c.ioc == 288 ? 904 : 1808;
    p.phasingLines = c.phasing;
    p.clockPpm = c.ppm;
    p.snrDb = c.snr;
    p.toneApt = c.tone;
    p.centredPulse = c.centred;
    p.skipSeconds = c.skip;
    p.stopSeconds = 3;
    const auto chart = modulator::MakeTestChart(p.width, c.rows);
    OfflineSetup setup;
    setup.rate = kRate;
    setup.lpm = c.setLpm;
    setup.startNow = c.startNow;
    Received r;
    r.got = ReceiveOffline(modulator::ToSampleBytes(modulator::ModulateWefax(chart, p), 16), setup);
    // A late join misses the rows already sent.
    const int missed =
        c.skip > 0 ? static_cast<int>(std::lround((c.skip - p.startSeconds) * c.lpm / 60.0)) - c.phasing : 0;
    const Plane sent{chart.width, chart.height - missed,
                     std::vector<float>(chart.pixels.begin() + static_cast<std::ptrdiff_t>(missed) * chart.width,
                                        chart.pixels.end())};
    r.f = Score(r.got, sent);
    return r;
}

TEST(SenderForms, EachGivesThePictureAtItsRateAndLineStart)
{
    const Form forms[] = {
        {.name = "plain-tone start and stop", .tone = true},
        {.name = "plain-tone start and stop, 10 dB", .tone = true, .snr = 10},
        {.name = "60 lpm to a receiver set for 120", .lpm = 60, .expectLpm = 60},
        {.name = "90 lpm to a receiver set for 120", .lpm = 90, .expectLpm = 90},
        {.name = "120 lpm to a receiver set for 60", .setLpm = 60},
        {.name = "+250 ppm, 10 phasing lines", .phasing = 10, .ppm = 250},
        {.name = "-250 ppm, 10 phasing lines, plain tones", .tone = true, .phasing = 10, .ppm = -250},
        {.name = "phasing pulse centred on the line start", .centred = true},
        // No phasing: the line start from the picture's first rows.
        {.name = "no phasing", .phasing = 0, .maxLineStart = 16},
        {.name = "no phasing, -100 ppm", .phasing = 0, .ppm = -100, .maxLineStart = 16},
        // Joined late and started by hand: the setting's line rate, the line start from the picture.
        {.name = "joined 15 s after the start, by hand",
         .startNow = true,
         .skip = 15,
         .detected = false,
         .maxLineStart = 16},
    };
    for (const Form& c : forms) {
        SCOPED_TRACE(c.name);
        const Received r = SendAndReceive(c);
        EXPECT_EQ(r.got.pictureStarts, 1);
        EXPECT_EQ(r.got.lpm, c.expectLpm);
        EXPECT_EQ(r.got.lineRateDetected, c.detected);
        EXPECT_GE(r.f.ncc, c.minNcc);
        EXPECT_LE(std::abs(r.f.dx), c.maxLineStart) << "line start off by " << r.f.dx << " dots";
        EXPECT_LT(std::abs(r.f.slant), 1.0) << "dots per 100 lines";
        if (!c.startNow) {
            EXPECT_EQ(r.got.startTones, 1);
            EXPECT_EQ(r.got.pictureEnds, 1) << "ended by the stop tone";
            EXPECT_NEAR(r.got.rows, kRows - (c.phasing == 0 ? 8 : 0), 5);
        }
    }
}

TEST(SenderForms, PlainToneStartChoosesTheIndexOfCooperation)
{
    const Received r = SendAndReceive({.name = "IOC 288", .ioc = 288, .tone = true});
    EXPECT_EQ(r.got.pels, 904u);
    EXPECT_EQ(r.got.quality.dStartToneHz, 675.0);
    EXPECT_GE(r.f.ncc, 0.93);
}

TEST(SenderForms, PictureByHandKeepsTheLineRateSet)
{
    // Sent at 60 lpm, started by hand on a receiver set for 120: no phasing
    // was seen, so nothing tells another rate.
    const Received r =
        SendAndReceive({.name = "by hand", .lpm = 60, .startNow = true, .expectLpm = 120, .detected = false});
    EXPECT_EQ(r.got.lpm, 120u);
    EXPECT_FALSE(r.got.lineRateDetected);
}

TEST(SenderForms, PictureWithoutPhasingFindsItsLineStart)
{
    // Joined by hand part way through a line, or sent without phasing: each
    // after a reception that the end of its recording cut off in the middle
    // of a picture.
    const Form forms[] = {
        {.name = "no phasing, +250 ppm", .phasing = 0, .ppm = 250, .rows = 240},
        {.name = "sender's clock right", .startNow = true, .skip = 20.3, .rows = 240, .detected = false},
        {.name = "+250 ppm", .startNow = true, .ppm = 250, .skip = 20.37, .rows = 240, .detected = false},
        {.name = "-150 ppm", .startNow = true, .ppm = -150, .skip = 20.81, .rows = 240, .detected = false},
        {.name = "10 dB", .startNow = true, .snr = 10, .skip = 20.6, .rows = 240, .detected = false, .minNcc = 0.85},
    };
    modulator::WefaxParams p;
    p.sampleRate = static_cast<int>(kRate);
    p.width = 1808;
    auto cut = modulator::ToSampleBytes(modulator::ModulateWefax(modulator::MakeTestChart(1808, kRows), p), 16);
    cut.resize(cut.size() / 2);
    OfflineSetup setup;
    setup.rate = kRate;
    for (const Form& c : forms) {
        SCOPED_TRACE(c.name);
        const OfflineResult before = ReceiveOffline(cut, setup);
        ASSERT_EQ(before.pictureStarts, 1);
        ASSERT_EQ(before.pictureEnds, 0);
        const Received r = SendAndReceive(c);
        EXPECT_GE(r.f.ncc, c.minNcc);
        EXPECT_LE(std::abs(r.f.dx), 2) << "line start off by " << r.f.dx << " dots";
    }
}

// Interference alone, or a picture with interference over it.
OfflineResult ReceiveWith(modulator::Interference kind, double hz, double seconds, bool withPicture)
{
    std::vector<float> samples;
    if (withPicture) {
        modulator::WefaxParams p;
        p.sampleRate = static_cast<int>(kRate);
        p.stopSeconds = 3;
        p.width = 1808;
        samples = modulator::ModulateWefax(modulator::MakeTestChart(1808, kRows), p);
        seconds = static_cast<double>(samples.size()) / kRate;
    }
    const auto extra = modulator::MakeInterference(kind, seconds, static_cast<int>(kRate), hz, 0.3, 5);
    samples.resize(extra.size(), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::clamp(samples[i] + extra[i], -1.0f, 1.0f);
    OfflineSetup setup;
    setup.rate = kRate;
    return ReceiveOffline(modulator::ToSampleBytes(samples, 16), setup);
}

TEST(FalseStarts, InterferenceStartsAndEndsNothing)
{
    const struct {
        const char* name;
        modulator::Interference kind;
        double hz;
    } cases[] = {
        {"carrier in the fax band", modulator::Interference::kCarrier, 1900},
        {"carrier at the start tone's 300 Hz", modulator::Interference::kCarrier, 300},
        {"carrier at the IOC 288 start tone's 675 Hz", modulator::Interference::kCarrier, 675},
        {"RTTY in the fax band", modulator::Interference::kRtty, 2210},
        {"RTTY low in the audio", modulator::Interference::kRtty, 915},
        {"speech-band noise bursts", modulator::Interference::kSpeech, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two minutes of it alone: no start.
        const OfflineResult alone = ReceiveWith(c.kind, c.hz, 120, false);
        EXPECT_EQ(alone.startTones, 0);
        EXPECT_EQ(alone.pictureStarts, 0);
        // Over a picture: no early end (only the stop tone ends it).
        if (c.kind != modulator::Interference::kCarrier || c.hz > 1000) {
            const OfflineResult over = ReceiveWith(c.kind, c.hz, 0, true);
            EXPECT_EQ(over.pictureStarts, 1);
            EXPECT_NEAR(over.rows, kRows, 5);
        }
    }
}

} // namespace
