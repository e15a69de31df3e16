// The robust front end's per-sample loop and pixel step.
#include "reception/robust.h"

#include <algorithm>
#include <cmath>

#include "records/demodstate.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/quality.h"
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
// A quarter-second audio window's power share that counts as a plain tone
// (clean 1.0, at 10 dB in the whole band about 0.8; noise of any band about
// 0.02). A plain start tone counts once it has sounded for 1.5 s and ended
// within 30 s, which a steady carrier never does; a plain stop tone ends the
// picture after 0.75 s.
constexpr double kAudioShare = 0.25;
constexpr int kAudioStartWindows = 6;
constexpr int kAudioStartMaxWindows = 120;
constexpr int kAudioStopWindows = 3;

void ClearToneRuns(ROBUSTDATA& r)
{
    std::fill(std::begin(r.runs), std::end(r.runs), 0);
    std::fill(std::begin(r.audioRuns), std::end(r.audioRuns), 0);
    r.audioStartEnded = 0.0;
}

void Configure(ROBUSTDATA& r, const SAVDATA& s, const WINDATA* pvw)
{
    r.rate = s.usSamprate != 0 ? s.usSamprate : 11025u;
    r.setLpm = s.usLinesmin;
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
    r.audio.configure(inner);
    r.samplesPerPixel = r.rate * 60.0 / r.lpm / r.pels;
    r.blackHz = centre - 400.0;
    r.whiteHz = centre + 400.0;
    r.calibrated = false;
    r.line.assign(r.pels, 0.0f);
    r.previous.assign(r.pels, 0.0f);
    r.rows.assign(static_cast<std::size_t>(kTrackedRows) * r.pels, 0.0f);
    r.rateBins.assign(kRateBins, 0.0f);
    r.rateFound = false;
    r.held.assign(r.pels, 0.0f);
    r.fold.assign(r.pels, 0.0f);
    ClearToneRuns(r);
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

// An audio window has closed: plain tones counted, a start tone's end noted.
void AudioWindowClosed(ROBUSTDATA& r, const robust::AudioToneMeter& audio)
{
    for (int k = 0; k < robust::kTones; ++k) {
        if (audio.share(static_cast<robust::ToneKind>(k)) > kAudioShare) {
            ++r.audioRuns[k];
            continue;
        }
        const int run = r.audioRuns[k];
        if (k != robust::kTone450 && run >= kAudioStartWindows && run <= kAudioStartMaxWindows)
            r.audioStartEnded = k == robust::kTone675 ? 675.0 : 300.0;
        r.audioRuns[k] = 0;
    }
}

// Spectrum: one count per pixel, in 20 Hz bins.
void Spectrum(FAXDATA& x, double hz)
{
    const int bin = static_cast<int>(hz / 20.0);
    if (bin > 0)
        ++x.aintSpectrum1[std::min(bin, kBins - 1)];
    x.sScaleFreq = static_cast<std::int16_t>(std::clamp(bin, -32768, 32767));
}

void StartHeard(ROBUSTDATA& r, FAXDATA& x, WINDATA* pvw, platform::Poster& post, double toneHz)
{
    if (!AdvanceState(x, kStartSearch, kStartToneHeard))
        return;
    r.startToneHz = toneHz;
    r.audioStartEnded = 0.0;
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
    // A picture started by hand: its rows are tracked from here.
    if (state == kPicture && r.lastState != kPicture && r.lastState != kPictureStopWatch &&
        r.lastState != kPictureEntry)
        StartRowTracking(r, false);
    r.lastState = state;
    switch (state) {
    case kStartSearchEntry:
        ClearToneRuns(r);
        AdvanceState(x, kStartSearchEntry, kStartSearch);
        r.lastState = kStartSearch;
        return;
    case kStartSearch:
        if (r.runs[robust::kTone300] >= kStartWindows || r.runs[robust::kTone675] >= kStartWindows)
            StartHeard(r, x, pvw, post, r.runs[robust::kTone675] >= kStartWindows ? 675.0 : 300.0);
        else if (r.audioStartEnded > 0.0)
            StartHeard(r, x, pvw, post, r.audioStartEnded);
        return;
    case kPhasingWaitWhite:
    case kPhasingWhite:
    case kPhasingBlack:
    case kPhasingWaitLineStart: RobustPhasingPixel(r, x, s, pvw, post, hz); return;
    case kPictureEntry:
        r.runs[robust::kTone450] = 0;
        r.audioRuns[robust::kTone450] = 0;
        if (!AdvanceState(x, kPictureEntry, kPictureStopWatch))
            return;
        state = kPictureStopWatch;
        r.lastState = state;
        [[fallthrough]];
    case kPictureStopWatch:
        if (r.runs[robust::kTone450] >= kStopWindows || r.audioRuns[robust::kTone450] >= kAudioStopWindows) {
            r.runs[robust::kTone450] = 0;
            r.audioRuns[robust::kTone450] = 0;
            if (EndPictureByStopTone(x, pvw, post))
                return;
        }
        [[fallthrough]];
    case kPicture: PicturePixel(r, x, s, pvw, post, state, r.smoothDots > 0 ? FilteredHz(r) : hz, true); return;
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
    ROBUSTDATA& r = Robust();
    // The line timing of a rate found for the last picture gives way to the setting's.
    if (r.rateSwitched && px->usSampline == r.switchedSampline) {
        px->usSampline = r.savedSampline;
        px->intLineRemain = r.savedLineRemain;
    }
    r.rateSwitched = false;
    Configure(r, *ps, pvw);
}

void RobustDemodulate(const double* samples, std::size_t n, WINDATA* pvw, platform::Poster& post)
{
    FAXDATA& x = *px;
    const SAVDATA& s = *ps;
    ROBUSTDATA& r = Robust();
    if (r.rate != s.usSamprate || r.setLpm != s.usLinesmin || r.pels != pvw->usLinepels)
        Configure(r, s, pvw);
    const double zero = x.dZeroCentre;
    // The pixel clock divides the line by the picture's own dots, which a
    // start tone may have made differ from the setting's, at the line rate in force.
    const std::int32_t pels = static_cast<std::int32_t>(r.pels);
    r.samppel = x.usSampline / pels;
    r.samppelRemain = x.usSampline % pels;
    // The per-sample state in locals, so it stays in registers.
    robust::Baseband base = r.base;
    robust::ToneMeter tones = r.tones;
    robust::AudioToneMeter audio = r.audio;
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
            if (audio.add(decimated))
                AudioWindowClosed(r, audio);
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
                x.intScount += NextPixelSamples(x, r.samppel, r.samppelRemain, pels);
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
    r.audio = audio;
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
    const unsigned ioc = IocOfStartTone(tone);
    if (ioc == 288 && s.usIOC == 576)
        return static_cast<std::uint16_t>(std::max(1, s.usLinepels / 2));
    if (ioc == 576 && s.usIOC == 288 && s.usLinepels <= 32767)
        return static_cast<std::uint16_t>(s.usLinepels * 2);
    return s.usLinepels;
}

void ForgetSlant()
{
    Robust().slantPixels = 0.0;
    Robust().slantOwed = 0.0;
}
