#include "reception/demodulator.h"

#include <algorithm>
#include <cmath>

#include "reception/demodsteps.h"
#include "reception/frontend.h"
#include "reception/robust.h"
#include "records/globals.h"

namespace {

// Truncates toward zero into 32 bits; values beyond that range (a half
// period of almost no time) saturate instead of being undefined.
std::int32_t TruncToInt32(double f)
{
    if (f >= 2147483647.0)
        return INT32_MAX;
    if (!(f > -2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(f);
}

// Counters that may run for hours without a reset wrap instead of overflowing.
inline void Bump(std::int32_t& v)
{
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 1u);
}

inline void HalfCycle(FAXDATA& x, const SAVDATA& s, const WINDATA* pvw)
{
    const double d0 = x.dSample, d1 = x.dSample_1, d2 = x.dSample_2;
    // Distance from the parabola's vertex to the newest sample, 0.5 < dPeak <= 1.5.
    const double dPeak = 1.0 + 0.5 * (d2 - d0) / (2.0 * d1 - d2 - d0);
    // Half a period in samples, from the previous vertex to this one.
    const double T = x.dFcnt - dPeak;
    // Frequency in 20 Hz units.
    const double f = T == 0.0 ? 0.0 : x.dScale / T;
    x.sScaleFreq = static_cast<std::int16_t>(static_cast<std::uint16_t>(TruncToInt32(f)));
    if (x.sScaleFreq > 0)
        ++x.aintSpectrum1[std::min<int>(x.sScaleFreq, kBins - 1)];

    unsigned borw = (x.cBorW * 2u) & 15u; // newest half-cycle in bit 0, white for now
    double g = x.dSubtr - f * x.dRatio;   // lower frequency, darker grey
    const double centre = s.sCentreFreq;
    if (x.fPositive.load(std::memory_order_relaxed)) {
        if (f <= centre)
            borw += 1;
    } else {
        g = pvw->usColour - g;
        if (f > centre)
            borw += 1;
    }
    if (g < 0.0)
        g = 0.0;
    else if (g > pvw->usMaxColour)
        g = pvw->usMaxColour;
    x.cShade = static_cast<std::uint8_t>(g);

    // Input level: blocks of 101 extrema, the first 100 summed.
    const double a = std::abs(d1 - x.dZeroCentre);
    if (x.intNumSamp++ < 100) {
        x.dTotSamp += a;
    } else {
        x.dAvgSamp1 = x.dTotSamp / 100.0;
        x.dTotSamp = 0.0;
        x.intNumSamp = 0;
    }

    x.dFcnt = dPeak;
    x.cBorW = static_cast<std::uint8_t>(borw);

    // Two white then two black half-cycles: a white-to-black transition.
    // The samples since the last one make a period of the start or stop tone.
    if (borw == 3) {
        const std::int32_t n = x.intSignalCnt;
        if (x.intStopMin < n && n < x.intStartMax) {
            if (n < x.intStopMax)
                ++x.intStopCnt;
            if (n > x.intStartMin)
                ++x.intStartCnt;
        }
        x.intSignalCnt = 0;
    }
}

} // namespace

void ChkFreq(WINDATA* pvw, platform::Poster& /*post*/)
{
    HalfCycle(*px, *ps, pvw);
}

namespace {

void PixelStep(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post)
{
    DemodState state = x.flag.load(std::memory_order_relaxed);
    switch (state) {
    case kStartSearchEntry:
    case kStartSearch: StartToneWindow(x, s, pvw, post, state); return;
    case kPhasingWaitWhite:
    case kPhasingWhite:
    case kPhasingBlack:
    case kPhasingWaitLineStart:
        if (!PhasingStep(x, s, pvw, post, state))
            return;
        [[fallthrough]];
    case kPictureEntry:
        if (!EnterStopWatch(x))
            return;
        [[fallthrough]];
    case kPictureStopWatch:
        if (StopToneWindow(x, s, pvw, post))
            return;
        state = kPictureStopWatch;
        [[fallthrough]];
    case kPicture: OutputPixel(x, s, pvw, post, state); return;
    default: return; // kStartToneHeard waits for the window thread; anything else is idle
    }
}

} // namespace

void SampleFreq(WINDATA* pvw, platform::Poster& post)
{
    PixelStep(*px, *ps, pvw, post);
}

void DemodulateSamples(const double* samples, std::size_t n, WINDATA* pvw, platform::Poster& post)
{
    if (CurrentFrontEnd() == FrontEnd::kRobust) {
        RobustDemodulate(samples, n, pvw, post);
        return;
    }
    DemodulateSamples(*px, *ps, samples, n, pvw, post);
}

void DemodulateSamples(FAXDATA& x, const SAVDATA& s, const double* samples, std::size_t n, WINDATA* pvw,
                       platform::Poster& post)
{
    // intTally stops growing, but never below what a phasing black segment
    // of usHalfline samples needs to exceed.
    const std::int32_t tallyCap = std::max<std::int32_t>(30000, s.usHalfline + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = samples[i];
        x.dSample = v;
        // The previous sample was a maximum or minimum once the waveform turns;
        // equal samples never end a half-cycle.
        if (x.fIncrease ? v < x.dSample_1 : v > x.dSample_1) {
            HalfCycle(x, s, pvw);
            x.fIncrease = !x.fIncrease;
        }
        x.dFcnt += 1.0;
        x.dSample_2 = x.dSample_1;
        x.dSample_1 = v;
        Bump(x.intSignalCnt);
        Bump(x.intSampleCnt);
        if (x.intTally < tallyCap)
            ++x.intTally;

        // Pixel clock: usSamppel samples a pixel, one more for usSamppelRemain
        // pixels of every usLinepels. A line-end correction can leave a count
        // of 0 (a one-sample pixel shortened): that pixel ends at once, so the
        // line is one sample shorter and still has every pixel.
        if (--x.intScount <= 0) {
            int guard = 0; // a timing with no samples per line cannot hang here
            do {
                x.intScount += NextPixelSamples(x, x.usSamppel, x.usSamppelRemain, s.usLinepels);
                PixelStep(x, s, pvw, post);
            } while (x.intScount <= 0 && ++guard < 65536);
        }
    }
}

namespace {

constexpr std::size_t kChunk = 512; // samples converted at a time, on the stack

} // namespace

namespace {

// Converts samples of either width to doubles a chunk at a time.
template <typename Sample>
void ProcessSamples(const Sample* samples, std::size_t n, WINDATA* pvw, platform::Poster& post)
{
    double chunk[kChunk];
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = std::min(kChunk, n - done);
        for (std::size_t i = 0; i < m; ++i)
            chunk[i] = samples[done + i];
        DemodulateSamples(chunk, m, pvw, post);
        done += m;
    }
}

} // namespace

void ProcessSamples8(const std::uint8_t* samples, std::size_t n, WINDATA* pvw, platform::Poster& post)
{
    ProcessSamples(samples, n, pvw, post);
}

void ProcessSamples16(const std::int16_t* samples, std::size_t n, WINDATA* pvw, platform::Poster& post)
{
    ProcessSamples(samples, n, pvw, post);
}

void ProcessSoundBytes(const std::uint8_t* bytes, std::size_t nbytes, unsigned bits, WINDATA* pvw,
                       platform::Poster& post)
{
    if (bits != 16) {
        ProcessSamples8(bytes, nbytes, pvw, post);
        return;
    }
    double chunk[kChunk];
    const std::size_t n = nbytes / 2;
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = std::min(kChunk, n - done);
        for (std::size_t i = 0; i < m; ++i) {
            const std::uint8_t* p = bytes + 2 * (done + i);
            chunk[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        }
        DemodulateSamples(chunk, m, pvw, post);
        done += m;
    }
}
