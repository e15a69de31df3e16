// The robust front end's per-sample loop and pixel step.
#include "reception/robust.h"

#include <algorithm>
#include <cmath>

#include "records/demodstate.h"
#include "records/globals.h"
#include "records/messages.h"
#include "reception/demodsteps.h"
#include "reception/frontend.h"
#include "reception/robuststate.h"

namespace {

// Low-pass cutoff about the centre: passes 1500-2300 Hz tuned up to 100 Hz
// off, with the dot-rate sidebands that sharp edges need.
constexpr double kCutoffHz = 900.0;
// Tone-meter blocks of about 1/2756 s: its Nyquist frequency is above 675 Hz.
constexpr double kBlockRate = 2756.25;
constexpr double kInnerRate = 11025.0; // the filters' rate
// A window's share of the discriminator's variation that counts as a tone
// (a clean alternation gives 0.8 to 0.95, noise alone under 0.02), and how
// many half-line windows in a row confirm it.
constexpr double kToneShare = 0.35;
constexpr int kStartWindows = 2;
constexpr int kStopWindows = 3;

void Configure(ROBUSTDATA& r, const SAVDATA& s, const WINDATA* pvw)
{
    r.rate = s.usSamprate != 0 ? s.usSamprate : 11025u;
    r.lpm = s.usLinesmin != 0 ? s.usLinesmin : 120u;
    r.pels = pvw->usLinepels != 0 ? pvw->usLinepels : 1u;
    const double centre = s.sCentreFreq * 20.0;
    // Sums of 1, 2 or 4 samples bring every rate to about 11025/s: the
    // filter then runs a quarter as often at 44100/s, and a sum's notches
    // at 11025 Hz and its multiples keep the fax band from folding.
    r.decimation = std::max(1, static_cast<int>(std::lround(r.rate / kInnerRate)));
    r.decimated = 0.0;
    r.inSum = 0;
    const double inner = static_cast<double>(r.rate) / r.decimation;
    r.base.configure(inner, centre, kCutoffHz);
    const int block = std::max(1, static_cast<int>(std::lround(inner / kBlockRate)));
    r.tones.configure(inner, block, static_cast<int>(inner * 30.0 / r.lpm));
    r.samplesPerPixel = r.rate * 60.0 / r.lpm / r.pels;
    r.blackHz = centre - 400.0;
    r.whiteHz = centre + 400.0;
    r.calibrated = false;
    r.line.assign(r.pels, 0.0f);
    r.held.assign(r.pels, 0.0f);
    r.fold.assign(r.pels, 0.0f);
    std::fill(std::begin(r.runs), std::end(r.runs), 0);
    r.pixelSum = {};
    r.discardPixel = false;
    r.smoothDots = 0;
    r.locked = r.holding = false;
}

// A tone window has closed: count it toward confirmation, and give the
// spectrum its mean frequency.
void ToneWindowClosed(ROBUSTDATA& r, const robust::ToneMeter& tones)
{
    for (int k = 0; k < robust::kTones; ++k)
        r.runs[k] = tones.share(static_cast<robust::ToneKind>(k)) > kToneShare ? r.runs[k] + 1 : 0;
}

// Spectrum: one count per pixel, in 20 Hz bins.
void Spectrum(FAXDATA& x, double hz)
{
    const int bin = static_cast<int>(hz / 20.0);
    if (bin > 0)
        ++x.aintSpectrum1[std::min(bin, kBins - 1)];
    x.sScaleFreq = static_cast<std::int16_t>(std::clamp(bin, -32768, 32767));
}

void StartHeard(ROBUSTDATA& r, FAXDATA& x, WINDATA* pvw, platform::Poster& post)
{
    const bool ioc288 = r.runs[robust::kTone675] >= kStartWindows;
    if (!AdvanceState(x, kStartSearch, kStartToneHeard))
        return;
    r.startToneHz = ioc288 ? 675.0 : 300.0;
    pvw->fStartSig.store(1);
    post.post(pvw->hwndMain, WM_NEXT_PICTURE, 0, 0);
}

double FilteredHz(const ROBUSTDATA& r)
{
    static constexpr double kThree[5] = {0, 0, 1, 2, 1}, kFive[5] = {1, 2, 3, 2, 1};
    const double* w = r.smoothDots == 1 ? kThree : kFive;
    robust::Complex sum;
    for (int k = 0; k < 5; ++k) {
        sum.re += w[k] * r.lastSum[k].re;
        sum.im += w[k] * r.lastSum[k].im;
    }
    return r.base.hz(sum);
}

void PixelStep(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post,
               const robust::Complex& sum)
{
    const double hz = r.base.hz(sum);
    // The pixel filter: the last five product sums, weighted about the
    // middle one (1 2 1 over three dots, 1 2 3 2 1 over five).
    for (int k = 0; k < 4; ++k)
        r.lastSum[k] = r.lastSum[k + 1];
    r.lastSum[4] = sum;
    if (r.discardPixel) {
        r.discardPixel = false;
        return;
    }
    Spectrum(x, hz);
    auto state = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
    if (state != r.lastState && state >= kPhasingWaitWhite && state <= kPhasingWaitLineStart &&
        !(r.lastState >= kPhasingWaitWhite && r.lastState <= kPhasingWaitLineStart))
        RestartRobustPhasing(r, pvw);
    r.lastState = state;
    switch (state) {
    case kStartSearchEntry:
        std::fill(std::begin(r.runs), std::end(r.runs), 0);
        AdvanceState(x, kStartSearchEntry, kStartSearch);
        r.lastState = kStartSearch;
        return;
    case kStartSearch:
        if (r.runs[robust::kTone300] >= kStartWindows || r.runs[robust::kTone675] >= kStartWindows)
            StartHeard(r, x, pvw, post);
        return;
    case kPhasingWaitWhite:
    case kPhasingWhite:
    case kPhasingBlack:
    case kPhasingWaitLineStart: RobustPhasingPixel(r, x, s, pvw, post, hz); return;
    case kPictureEntry:
        r.runs[robust::kTone450] = 0;
        if (!AdvanceState(x, kPictureEntry, kPictureStopWatch))
            return;
        state = kPictureStopWatch;
        r.lastState = state;
        [[fallthrough]];
    case kPictureStopWatch:
        if (r.runs[robust::kTone450] >= kStopWindows) {
            r.runs[robust::kTone450] = 0;
            if (EndPictureByStopTone(x, pvw, post))
                return;
        }
        [[fallthrough]];
    case kPicture:
        x.cShade = RobustShade(r, x, pvw, r.smoothDots > 0 ? FilteredHz(r) : hz);
        OutputPixel(x, s, pvw, post, state);
        if (pvw->ccnt == 0)
            SlantLineEnd(r, x);
        return;
    default: return;
    }
}

} // namespace

ROBUSTDATA& Robust()
{
    static ROBUSTDATA r;
    return r;
}

void SlantLineEnd(ROBUSTDATA& r, FAXDATA& x)
{
    if (!AutomaticSlant())
        return;
    r.slantOwed += r.slantPixels * r.samplesPerPixel;
    const double whole = std::trunc(r.slantOwed);
    x.intScount += static_cast<std::int32_t>(whole);
    r.slantOwed -= whole;
}

std::uint8_t RobustShade(const ROBUSTDATA& r, const FAXDATA& x, const WINDATA* pvw, double hz)
{
    const double span = r.whiteHz - r.blackHz;
    double g = span > 1.0 ? (r.whiteHz - hz) / span * pvw->usColour : 0.0;
    if (!x.fPositive.load(std::memory_order_relaxed))
        g = pvw->usColour - g;
    g = std::clamp(g, 0.0, static_cast<double>(pvw->usMaxColour));
    return static_cast<std::uint8_t>(g);
}

void ResetRobustFrontEnd(const WINDATA* pvw)
{
    Configure(Robust(), *ps, pvw);
}

void RobustDemodulate(const double* samples, std::size_t n, WINDATA* pvw, platform::Poster& post)
{
    FAXDATA& x = *px;
    const SAVDATA& s = *ps;
    ROBUSTDATA& r = Robust();
    if (r.rate != s.usSamprate || r.lpm != s.usLinesmin || r.pels != pvw->usLinepels)
        Configure(r, s, pvw);
    const double zero = x.dZeroCentre;
    // The pixel clock divides the line by the picture's own dots, which a
    // start tone may have made differ from the setting's.
    const std::int32_t pels = static_cast<std::int32_t>(r.pels);
    const std::int32_t samppel = x.usSampline / pels, samppelRemain = x.usSampline % pels;
    // The per-sample state in locals, so it stays in registers.
    robust::Baseband base = r.base;
    robust::ToneMeter tones = r.tones;
    robust::Complex pixel = r.pixelSum;
    double level = r.levelSum, decimated = r.decimated;
    std::int32_t levelCount = r.levelCount, scount = x.intScount, inSum = r.inSum;
    const std::int32_t decimation = r.decimation;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = samples[i] - zero;
        level += std::abs(v);
        decimated += v;
        if (++inSum == decimation) {
            const robust::Complex p = base.step(decimated);
            decimated = 0.0;
            inSum = 0;
            pixel.re += p.re;
            pixel.im += p.im;
            if (tones.add(p))
                ToneWindowClosed(r, tones);
        }
        // Input level: the mean |sample| of a sine is 2/pi of its peak.
        if (++levelCount == 4096) {
            x.dAvgSamp1 = level / levelCount * 1.5707963267948966;
            level = 0.0;
            levelCount = 0;
        }

        // The pixel clock, as the plain front end runs it; the pixel step
        // may move it.
        if (--scount <= 0) {
            x.intScount = scount;
            int guard = 0;
            do {
                x.intScountAdj += samppelRemain;
                if (x.intScountAdj > pels) {
                    x.intScountAdj -= pels;
                    x.intScount += samppel + 1;
                } else {
                    x.intScount += samppel;
                }
                const robust::Complex sum = pixel;
                pixel = {};
                PixelStep(r, x, s, pvw, post, sum);
            } while (x.intScount <= 0 && ++guard < 65536);
            scount = x.intScount;
        }
    }
    x.intScount = scount;
    r.base = base;
    r.tones = tones;
    r.pixelSum = pixel;
    r.levelSum = level;
    r.levelCount = levelCount;
    r.decimated = decimated;
    r.inSum = inSum;
}

std::uint16_t PictureLinepels(const SAVDATA& s)
{
    const double tone = Robust().startToneHz;
    if (CurrentFrontEnd() != FrontEnd::kRobust || tone <= 0.0)
        return s.usLinepels;
    if (tone > 500.0 && s.usIOC == 576)
        return static_cast<std::uint16_t>(std::max(1, s.usLinepels / 2));
    if (tone < 500.0 && s.usIOC == 288 && s.usLinepels <= 32767)
        return static_cast<std::uint16_t>(s.usLinepels * 2);
    return s.usLinepels;
}

void ForgetSlant()
{
    Robust().slantPixels = 0.0;
    Robust().slantOwed = 0.0;
}

void SetSlant(double dotsPer100Lines)
{
    Robust().slantPixels = std::isfinite(dotsPer100Lines) ? dotsPer100Lines / 100.0 : 0.0;
    Robust().slantOwed = 0.0;
}

double KeptSlant()
{
    return Robust().slantPixels * 100.0;
}
