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

// Low-pass cutoff about the centre for the tones and phasing: passes
// 1500-2300 Hz tuned up to 100 Hz off, with the sidebands of edges.
constexpr double kCutoffHz = 900.0;
// The picture's cutoff follows the SNR in 3 kHz: wide enough for a 1-dot
// grating's sidebands (1808 Hz at 1808 dots and 120 lpm) from kWideSnrDb,
// the phasing one again under kNarrowSnrDb. Cutoffs in between keep no
// more dots than the narrow one and let in more noise.
constexpr double kWideCutoffHz = 2000.0;
constexpr double kNarrowSnrDb = 13.0;
constexpr double kWideSnrDb = 16.0;
constexpr int kWideRows = 8; // rows over kWideSnrDb before the picture widens
// Tone-meter blocks of about 1/2756 s: its Nyquist frequency is above 675 Hz.
constexpr double kBlockRate = 2756.25;
constexpr double kInnerRate = 11025.0; // the filters' rate for the tones and phasing
// The picture's filters run at the input's own rate up to this one (at
// 22050/s twice as sharp as summed to 11025/s); 44100/s stays summed to
// 11025/s, measured as sharp there as summed to 22050/s, at half the cost.
constexpr double kPictureRate = 22050.0;
// Fades: a pixel whose signal is under kFadeSnr times the noise is estimated
// from the rows above and below; a row with a tenth of its pixels so is
// counted as repaired. The pixels' power is smoothed along the line.
constexpr double kFadeSnr = 4.0;
constexpr double kPowerSmoothing = 0.2;
// The carrier search's band, in Hz.
constexpr double kCarrierLoHz = 1000.0, kCarrierHiHz = 2800.0;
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

void ConfigureTones(const ROBUSTDATA& r, robust::ToneMeter& tones, double inner)
{
    const int block = std::max(1, static_cast<int>(std::lround(inner / kBlockRate)));
    tones.configure(inner, block, static_cast<int>(inner * 30.0 / r.lpm));
}

void Configure(ROBUSTDATA& r, const SAVDATA& s, const WINDATA* pvw)
{
    r.rate = s.usSamprate != 0 ? s.usSamprate : 11025u;
    r.setLpm = s.usLinesmin;
    r.lpm = s.usLinesmin != 0 ? s.usLinesmin : 120u;
    r.pels = pvw->usLinepels != 0 ? pvw->usLinepels : 1u;
    const double centre = s.sCentreFreq * robust::kUnitHz;
    // Sums of 1, 2 or 4 samples bring every rate to about 11025/s: the
    // filter then runs a quarter as often at 44100/s, and a sum's notches
    // at 11025 Hz and its multiples keep the fax band from folding.
    r.decimation = std::max(1, static_cast<int>(std::lround(r.rate / kInnerRate)));
    r.decimated = 0.0;
    r.inSum = 0;
    const double inner = static_cast<double>(r.rate) / r.decimation;
    r.base.configure(inner, centre, kCutoffHz);
    ConfigureTones(r, r.tones, inner);
    r.audio.configure(inner);
    r.power.clear();
    r.carriers.configure(inner, kCarrierLoHz, kCarrierHiHz);
    for (int k = 0; k < 4; ++k)
        r.carriers.avoid(k, centre + (k % 2 == 0 ? -robust::kDeviationHz : robust::kDeviationHz));
    r.carrierHz = r.carrierSeenHz = 0.0;
    r.pictureCutoffHz = r.retuneCutoffHz = 0.0;
    r.retuneDecimation = 0;
    r.pixelPower = r.smoothPower = 0.0;
    r.pixelSamples = 0;
    r.prevAt = -1;
    r.aboveValid = false;
    r.samplesPerPixel = r.rate * 60.0 / r.lpm / r.pels;
    r.blackHz = centre - robust::kDeviationHz;
    r.whiteHz = centre + robust::kDeviationHz;
    r.calibrated = false;
    r.line.assign(r.pels, 0.0f);
    r.previous.assign(r.pels, 0.0f);
    r.rows.assign(static_cast<std::size_t>(kTrackedRows) * r.pels, 0.0f);
    r.rateBins.assign(kRateBins, 0.0f);
    r.edges.clear();
    r.edges.reserve(kEdgeLines);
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

// The SNR in 3 kHz by the power meter, in dB; the band is about 1.03 times
// the cutoff either side of the centre (the fourth-order Butterworth's noise
// bandwidth).
double SnrDb(const ROBUSTDATA& r)
{
    const double snr = r.power.snr() * 2.0 * 1.026 * r.base.cutoffHz() / 3000.0;
    return snr > 0.0 ? 10.0 * std::log10(snr) : -100.0;
}

// Wide from kWideSnrDb, narrow again under kNarrowSnrDb.
double CutoffFor(double snrDb, bool wide)
{
    return snrDb >= kWideSnrDb || (wide && snrDb >= kNarrowSnrDb) ? kWideCutoffHz : kCutoffHz;
}

// The picture has begun: its band from the SNR, at the picture's rate.
void PictureBegun(ROBUSTDATA& r, WINDATA* pvw)
{
    r.retuneDecimation = r.rate <= kPictureRate ? 1 : r.decimation;
    r.pictureCutoffHz = r.retuneCutoffHz = CutoffFor(SnrDb(r), false);
    r.quietRows = 0;
    r.cutoffSum = 0.0;
    r.cutoffRows = 0;
    r.rowHz.assign(r.pels, 0.0f);
    r.rowSnr.assign(r.pels, 0.0f);
    r.prevHz = r.aboveHz = r.rowHz;
    r.prevSnr = r.aboveSnr = r.rowSnr;
    r.prevAt = -1;
    r.aboveValid = false;
    if (r.carrierHz > 0.0)
        pvw->quality.dCarrierHz = r.carrierHz;
}

// Between pictures the tones are heard in the phasing band again.
void PictureOver(ROBUSTDATA& r)
{
    if (r.pictureCutoffHz <= 0.0)
        return;
    r.pictureCutoffHz = 0.0;
    r.retuneCutoffHz = kCutoffHz;
    r.retuneDecimation = std::max(1, static_cast<int>(std::lround(r.rate / kInnerRate)));
}

// The row before the one just ended: its pixels under the noise estimated
// from the rows above (as written) and below, weighted by their SNR; the
// estimate's own weight is half the best of theirs, so a long fade leans
// less and less on it.
void RepairRow(ROBUSTDATA& r, const FAXDATA& x, WINDATA* pvw)
{
    int repaired = 0;
    platform::Bitmap* bitmap = pvw->hbm;
    if (bitmap != nullptr && (r.prevAt < 0 || r.prevAt >= bitmap->height()))
        bitmap = nullptr;
    const int n = std::min(static_cast<int>(r.pels), bitmap != nullptr ? bitmap->width() : static_cast<int>(r.pels));
    for (int c = 0; c < n; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const double self = r.prevSnr[k];
        if (self >= kFadeSnr)
            continue;
        const double up = r.aboveValid ? r.aboveSnr[k] : 0.0, down = r.rowSnr[k];
        const double weight = self + up + down;
        if (weight <= 1e-6)
            continue;
        const double hz = (self * r.prevHz[k] + up * r.aboveHz[k] + down * r.rowHz[k]) / weight;
        r.prevHz[k] = static_cast<float>(hz);
        r.prevSnr[k] = static_cast<float>(std::max(self, 0.5 * std::max(up, down)));
        if (bitmap != nullptr)
            bitmap->setPixel(c, r.prevAt, RobustShade(r, x, pvw, hz));
        ++repaired;
    }
    if (repaired * 10 >= n)
        ++pvw->quality.lRowsRepaired;
}

// A picture row has ended at the bitmap row rowAt: the one before it is
// repaired, the band follows the SNR.
void PictureRowEnded(ROBUSTDATA& r, const FAXDATA& x, WINDATA* pvw, int filled)
{
    const bool whole = filled == static_cast<int>(r.pels) && pvw->rcnt == r.rowAt - 1;
    if (whole && r.prevAt == r.rowAt + 1)
        RepairRow(r, x, pvw);
    if (whole) {
        r.aboveValid = r.prevAt == r.rowAt + 1;
        std::swap(r.aboveHz, r.prevHz);
        std::swap(r.aboveSnr, r.prevSnr);
        std::swap(r.prevHz, r.rowHz);
        std::swap(r.prevSnr, r.rowSnr);
        r.prevAt = r.rowAt;
    } else {
        r.prevAt = -1;
        r.aboveValid = false;
    }
    r.cutoffSum += r.base.cutoffHz();
    ++r.cutoffRows;
    pvw->quality.dBandwidthHz = 2.0 * r.cutoffSum / r.cutoffRows;
    // Wider only after rows in a row all clear of the noise: fading reads
    // high at times.
    const double snr = SnrDb(r);
    r.quietRows = snr >= kWideSnrDb ? r.quietRows + 1 : 0;
    const bool wide = r.base.cutoffHz() > kCutoffHz;
    const double cutoff = wide || r.quietRows >= kWideRows ? CutoffFor(snr, wide) : kCutoffHz;
    if (cutoff != r.base.cutoffHz())
        r.pictureCutoffHz = r.retuneCutoffHz = cutoff;
}

// Spectrum: one count per pixel, in bins of the unit.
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

void Spectrum(FAXDATA& x, double hz)
{
    const int bin = static_cast<int>(hz / robust::kUnitHz);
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
               const robust::Complex& sum, double power)
{
    const double hz = r.base.hz(sum);
    r.smoothPower += kPowerSmoothing * (power - r.smoothPower);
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
        StartRowTracking(r, LineStartFrom::kNothing);
    r.lastState = state;
    switch (state) {
    case kStartSearchEntry:
        PictureOver(r);
        r.carriers.clear();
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
    case kPhasingWaitLineStart:
        if (RobustPhasingPixel(r, x, s, pvw, post, hz))
            PictureBegun(r, pvw);
        return;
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
    case kPicture:
        // The SNR along the picture from the pixels as heard, before any smoothing.
        AddRowSnrPixel(r.bandSnr, hz);
        PicturePixel(r, x, s, pvw, post, state, r.smoothDots > 0 ? FilteredHz(r) : hz, true);
        if (pvw->ccnt == 0)
            EndRowSnr(r.bandSnr, r.rate, r.samplesPerPixel, pvw->quality.snrRowsDb);
        return;
    default: return;
    }
}

// The sample loop's filters take the band and rate asked for; what they hold
// is kept, the noise measure follows the band and the sums' gain.
void Retune(ROBUSTDATA& r, robust::Baseband& base, robust::ToneMeter& tones, robust::AudioToneMeter& audio,
            robust::PowerMeter& power, std::int32_t& decimation, double& decimated, std::int32_t& inSum)
{
    const std::int32_t d = r.retuneDecimation > 0 ? r.retuneDecimation : decimation;
    const double gain = static_cast<double>(d) * d / (static_cast<double>(decimation) * decimation);
    power.rescale(gain * r.retuneCutoffHz / base.cutoffHz(), gain);
    r.smoothPower *= gain;
    const double inner = static_cast<double>(r.rate) / d;
    if (d != decimation) {
        decimation = r.decimation = d;
        decimated = 0.0;
        inSum = 0;
        ConfigureTones(r, tones, inner);
        // The plain tones are measured at the new rate too: the stop tone
        // would read at the wrong frequency otherwise.
        audio.configure(inner);
        r.carriers.configure(inner, kCarrierLoHz, kCarrierHiHz);
    }
    base.retune(inner, r.retuneCutoffHz);
    r.base = base;
    r.retuneCutoffHz = 0.0;
    r.retuneDecimation = 0;
}

// The carrier search has judged: the notch follows what it found.
void CarrierJudged(ROBUSTDATA& r, robust::Baseband& base, WINDATA* pvw)
{
    r.carriers.avoid(2, r.blackHz);
    r.carriers.avoid(3, r.whiteHz);
    // Two judgements in a row that agree.
    const double hz = r.carriers.found(), seen = r.carrierSeenHz;
    r.carrierSeenHz = hz;
    if (std::abs(hz - seen) >= 3.0 || std::abs(hz - r.carrierHz) < 3.0)
        return;
    r.carrierHz = hz;
    // The notch moves the phasing edges a little: their fit starts again.
    r.edges.clear();
    base.setNotch(hz);
    if (hz > 0.0)
        pvw->quality.dCarrierHz = hz;
}

} // namespace

ROBUSTDATA& Robust()
{
    static ROBUSTDATA r;
    return r;
}

void PicturePixel(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state,
                  double hz, bool live)
{
    const int col = pvw->ccnt;
    TrackRowPixel(r, col, hz);
    // Its hz and SNR for the repair of fades, once the picture's band is set.
    if (col == 0)
        r.rowAt = pvw->rcnt;
    const bool faded = r.pictureCutoffHz > 0.0 && col >= 0 && col < static_cast<int>(r.rowHz.size());
    if (faded) {
        const double noise = r.power.noise();
        r.rowHz[static_cast<std::size_t>(col)] = static_cast<float>(hz);
        r.rowSnr[static_cast<std::size_t>(col)] =
            static_cast<float>(noise > 0.0 ? std::max(0.0, r.smoothPower - noise) / noise : 1e3);
    }
    x.cShade = RobustShade(r, x, pvw, hz);
    OutputPixel(x, s, pvw, post, state);
    if (pvw->ccnt != 0)
        return;
    if (faded)
        PictureRowEnded(r, x, pvw, col + 1);
    if (live)
        SlantLineEnd(r, x);
    TrackedRowEnded(r, x, pvw);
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
    // What the last reception left counts for nothing: a picture started
    // by hand now has its rows tracked afresh.
    r.lastState = kStartSearch;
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
    robust::PowerMeter power = r.power;
    robust::AudioToneMeter audio = r.audio;
    robust::Complex pixel = r.pixelSum;
    double level = r.levelSum, decimated = r.decimated, pixelPower = r.pixelPower;
    std::int32_t levelCount = r.levelCount, scount = x.intScount, inSum = r.inSum, pixelSamples = r.pixelSamples;
    std::int32_t decimation = r.decimation;
    const auto state = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
    // The carrier is searched for on the phasing lines once locked: the
    // start tone, and the stop tone and the picture's fine gratings, have
    // lines of their own.
    bool search = state >= kPhasingBlack && state <= kPhasingWaitLineStart;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = samples[i] - zero;
        level += std::abs(v);
        decimated += v;
        if (++inSum == decimation) {
            const robust::Complex p = base.step(decimated);
            const double pw = base.power();
            if (search && r.carriers.add(decimated))
                CarrierJudged(r, base, pvw);
            if (audio.add(decimated))
                AudioWindowClosed(r, audio);
            decimated = 0.0;
            inSum = 0;
            pixel.re += p.re;
            pixel.im += p.im;
            power.add(pw);
            pixelPower += pw;
            ++pixelSamples;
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
                r.power = power;
                PixelStep(r, x, s, pvw, post, sum, pixelSamples > 0 ? pixelPower / pixelSamples : 0.0);
                pixelPower = 0.0;
                pixelSamples = 0;
                if (r.retuneCutoffHz > 0.0)
                    Retune(r, base, tones, audio, power, decimation, decimated, inSum);
            } while (x.intScount <= 0 && ++guard < 65536);
            scount = x.intScount;
            const auto now = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
            const bool searching = now >= kPhasingBlack && now <= kPhasingWaitLineStart;
            if (searching && !search)
                r.carriers.clear();
            search = searching;
        }
    }
    x.intScount = scount;
    r.base = base;
    r.tones = tones;
    r.audio = audio;
    r.power = power;
    r.pixelPower = pixelPower;
    r.pixelSamples = pixelSamples;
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

void SetSlant(double dotsPer100Lines)
{
    Robust().slantPixels = std::isfinite(dotsPer100Lines) ? dotsPer100Lines / 100.0 : 0.0;
    Robust().slantOwed = 0.0;
}

double KeptSlant()
{
    return Robust().slantPixels * 100.0;
}
