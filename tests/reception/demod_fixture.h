// Shared pieces of the demodulator tests: a poster that records, the three
// records set up for a main window with a picture bitmap, and a tone maker.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "picture/picturename.h"
#include "platform/messaging.h"
#include "reception/demodulator.h"
#include "reception/frontend.h"
#include "reception/timing.h"
#include "records/globals.h"
#include "records/messages.h"

namespace demodtest {

constexpr platform::Hwnd kMain = 11;
constexpr platform::Hwnd kInfo = 12;

struct Posted {
    platform::Hwnd hwnd;
    std::uint32_t msg;
    platform::MParam mp1, mp2;
    bool operator==(const Posted&) const = default;
};

class RecordingPoster : public platform::Poster {
public:
    std::vector<Posted> posted;
    // Called for each message after it is recorded (the window's side).
    std::function<void(const Posted&)> onPost;
    bool post(platform::Hwnd hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam mp2) override
    {
        posted.push_back({hwnd, msg, mp1, mp2});
        if (onPost)
            onPost(posted.back());
        return true;
    }
    std::size_t count(std::uint32_t msg) const
    {
        std::size_t n = 0;
        for (const auto& p : posted)
            n += p.msg == msg;
        return n;
    }
};

struct Geometry {
    unsigned rate = 22050, bits = 16, lpm = 120, pels = 1808, maxlines = 2000, colours = 256;
};

// The records of a main window just after New, with flag 9.
struct DemodFixture : ::testing::Test {
    std::unique_ptr<SAVDATA> s = std::make_unique<SAVDATA>();
    std::unique_ptr<FAXDATA> x = std::make_unique<FAXDATA>();
    std::unique_ptr<WINDATA> w = std::make_unique<WINDATA>();
    std::unique_ptr<platform::Bitmap> bitmap;
    RecordingPoster poster;

    // These tests pin the half-cycle demodulator: the plain front end.
    void SetUp() override
    {
        SetFrontEnd(FrontEnd::kPlain);
        Setup({});
    }
    void TearDown() override
    {
        FreeLineBuffers();
        SetPictureClock(nullptr);
        SetFrontEnd(FrontEnd::kRobust);
        ps = nullptr;
        px = nullptr;
    }

    void Setup(const Geometry& g)
    {
        px = x.get();
        FreeLineBuffers();
        poster.posted.clear();
        x = std::make_unique<FAXDATA>();
        w = std::make_unique<WINDATA>();
        SetDefaultSettings(*s);
        ps = s.get();
        px = x.get();
        s->usSamprate = static_cast<std::uint16_t>(g.rate);
        s->usSampleBits = static_cast<std::uint16_t>(g.bits);
        s->usLinesmin = static_cast<std::uint16_t>(g.lpm);
        s->usLinepels = static_cast<std::uint16_t>(g.pels);
        s->usMaxlines = static_cast<std::uint16_t>(g.maxlines);
        s->usColour = static_cast<std::uint16_t>(g.colours);
        s->usHalfline = HalfLineFor(*s);
        w->hwndMain = kMain;
        w->usLinepels = s->usLinepels;
        w->usMaxlines = s->usMaxlines;
        w->usColour = s->usColour;
        w->usMaxColour = static_cast<std::uint16_t>(s->usColour - 1);
        w->cBitCount = static_cast<std::uint8_t>(g.colours == 2 ? 1 : g.colours == 16 ? 4 : 8);
        x->fPositive = 1;
        CalcSkewVars(w.get());
        ResetReceptionFirstHalf(w.get());
        bitmap = std::make_unique<platform::Bitmap>(w->usLinepels, 2 * w->usMaxlines + 1, w->cBitCount);
        w->hbm = bitmap.get();
        ResetReceptionSecondHalf(w.get());
        initfaxvars(w.get());
    }

    // A half-cycle ending in a symmetric extremum (dPeak 1), half period T.
    void HalfCycle(double T)
    {
        x->dSample_2 = 0.0;
        x->dSample_1 = 10.0;
        x->dSample = 0.0;
        x->dFcnt = 1.0 + T;
        ChkFreq(w.get(), poster);
    }
    void HalfCycleAtFreq(double f) { HalfCycle(x->dScale / f); }

    void Feed(const std::vector<std::int16_t>& v) { ProcessSamples16(v.data(), v.size(), w.get(), poster); }
};

// A frequency-modulated tone with a continuous phase.
struct ToneWriter {
    explicit ToneWriter(double r) : rate(r) {}
    double rate;
    double amplitude = 20000.0;
    double phase = 0.0;
    std::vector<std::int16_t> out;
    void tone(double hz, double seconds) { samples(hz, static_cast<std::size_t>(std::llround(seconds * rate))); }
    void samples(double hz, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase))));
            phase += 2.0 * M_PI * hz / rate;
            if (phase > 2.0 * M_PI)
                phase -= 2.0 * M_PI;
        }
    }
    // Black and white alternating `hz` times a second (start and stop tones).
    void alternation(double hz, double seconds)
    {
        const double halfPeriod = rate / (2.0 * hz);
        double t = 0.0;
        const double end = seconds * rate;
        bool black = true;
        while (t < end) {
            const double next = std::min(end, t + halfPeriod);
            samples(black ? 1500.0 : 2300.0, static_cast<std::size_t>(std::llround(next) - std::llround(t)));
            black = !black;
            t = next;
        }
    }
};

} // namespace demodtest
