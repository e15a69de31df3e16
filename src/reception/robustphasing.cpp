// Phasing for the robust front end. Phasing lines are black with a white
// pulse of 5 % of the line that ends where the picture line begins. Lines of
// pixel frequencies are folded with fading weights until one place of the
// pulse stands out; the line start is then put at the pulse's falling edge
// to a fraction of a dot. Each later line is judged: phasing lines refine the
// grey calibration and keep the edge in place; the first of two lines in a
// row that are not phasing is the picture's first row.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "picture/picturename.h"
#include "records/demodstate.h"
#include "records/globals.h"
#include "records/messages.h"
#include "reception/demodsteps.h"
#include "reception/frontend.h"
#include "reception/robuststate.h"

namespace {

constexpr double kPulse = 0.05;            // the white pulse, part of a line
constexpr double kFoldDecay = 0.7;         // weight of a folded line one line later
constexpr int kLinesBeforeLock = 3;        // lines folded before a lock is tried
constexpr double kMinContrastHz = 350;     // pulse over rest, of a nominal 800
constexpr double kEdgeSlack = 1.0;         // pixels the edge may wander before the clock follows
constexpr int kEdge = 4;                   // pixels either side of an edge measured
constexpr double kSmoothBelowDb = 15.0;    // estimated SNR that calls for the pixel filter
constexpr double kSmoothFiveBelowDb = 6.0; // and for its five-dot form
constexpr int kSettleLines = 2;            // locked lines before the edge is fitted
constexpr int kSlantLines = 8;             // fitted lines that give a slant
constexpr double kMaxSlant = 2.0;          // pixels per line: 1000 ppm at 1808 dots
constexpr double kMaxSlantError = 0.005;   // standard error of a slant to be trusted, pixels per line

int PulsePixels(const ROBUSTDATA& r)
{
    return std::max(2 * kEdge + 2, static_cast<int>(std::lround(r.pels * kPulse)));
}

// How white a frequency is, 0 black .. 1 white, by the calibration.
double Whiteness(const ROBUSTDATA& r, double hz)
{
    const double span = r.whiteHz - r.blackHz;
    return span > 1.0 ? std::clamp((hz - r.blackHz) / span, 0.0, 1.0) : 0.0;
}

double Mean(const std::vector<float>& v, int from, int to)
{
    double sum = 0.0;
    for (int k = from; k < to; ++k)
        sum += v[static_cast<std::size_t>(k)];
    return to > from ? sum / (to - from) : 0.0;
}

// Moves the next pixel end by whole samples; returns the move in pixels.
double ShiftClock(ROBUSTDATA& r, FAXDATA& x, double pixels)
{
    const auto samples = static_cast<std::int32_t>(std::lround(pixels * r.samplesPerPixel));
    x.intScount += samples;
    return samples / r.samplesPerPixel;
}

bool TryLock(ROBUSTDATA& r, FAXDATA& x, DemodState state)
{
    const int n = static_cast<int>(r.pels), p = PulsePixels(r);
    if (n < 4 * p)
        return false;
    double total = 0.0, window = 0.0;
    for (int k = 0; k < n; ++k)
        total += r.fold[static_cast<std::size_t>(k)];
    for (int k = n - p; k < n; ++k)
        window += r.fold[static_cast<std::size_t>(k)];
    // The line start c with the whitest pulse [c - p, c) against the rest.
    double best = -1e300, bestWindow = 0.0;
    int c0 = 0;
    for (int c = 0; c < n; ++c) {
        const double score = window / p - (total - window) / (n - p);
        if (score > best) {
            best = score;
            bestWindow = window;
            c0 = c;
        }
        window += r.fold[static_cast<std::size_t>(c)] - r.fold[static_cast<std::size_t>((c - p + n) % n)];
    }
    const double white = bestWindow / p / r.foldWeight;
    const double black = (total - bestWindow) / (n - p) / r.foldWeight;
    if (white - black < kMinContrastHz || black > r.base.centreHz() - 100.0)
        return false;
    r.whiteHz = white;
    r.blackHz = black;

    // The edge to a fraction of a pixel: the white area about it.
    double edge = c0 - kEdge;
    for (int k = c0 - kEdge; k < c0 + kEdge; ++k)
        edge += Whiteness(r, r.fold[static_cast<std::size_t>((k + n) % n)] / r.foldWeight);
    if (edge < 0.0)
        edge += n;
    // This pixel ends the clock's line: the next pixel end comes at the
    // picture line's start and is dropped.
    x.intScount = 0;
    x.intScountAdj = 0;
    ShiftClock(r, x, edge);
    r.discardPixel = true;
    r.locked = true;
    r.col = 0;
    r.drift = 0.0;
    r.fitN = r.fitX = r.fitY = r.fitXX = r.fitXY = r.fitYY = 0.0;
    r.phasingLines = 0;
    r.blackSum = r.whiteSum = r.noiseSum = 0.0;
    std::fill(std::begin(r.tail), std::end(r.tail), static_cast<float>(white));
    AdvanceState(x, state, kPhasingBlack);
    return true;
}

// A locked line that is phasing: grey calibration, noise and the edge.
void PhasingLine(ROBUSTDATA& r, FAXDATA& x, double white, double black, int p)
{
    const int n = static_cast<int>(r.pels);
    ++r.phasingLines;
    r.whiteSum += white;
    r.blackSum += black;
    double sq = 0.0;
    for (int k = kEdge; k < n - p - kEdge; ++k) {
        const double d = r.line[static_cast<std::size_t>(k)] - black;
        sq += d * d;
    }
    r.noiseSum += sq / (n - p - 2 * kEdge);
    const double w = r.whiteSum / r.phasingLines, b = r.blackSum / r.phasingLines;
    // The first line's measure counts as much as the fold's.
    r.whiteHz = r.phasingLines == 1 ? (r.whiteHz + w) / 2 : w;
    r.blackHz = r.phasingLines == 1 ? (r.blackHz + b) / 2 : b;

    // The falling edge at this line's start: white area about pixel 0.
    double edge = -kEdge;
    for (int k = 0; k < kEdge; ++k)
        edge += Whiteness(r, r.tail[robust::kTailDots - kEdge + k]) + Whiteness(r, r.line[static_cast<std::size_t>(k)]);
    // After a move of the clock the tail measured belongs to the old line.
    if (r.phasingLines > kSettleLines && !r.clockMoved) {
        const double n = r.phasingLines, y = r.drift + edge;
        r.fitN += 1.0;
        r.fitX += n;
        r.fitY += y;
        r.fitXX += n * n;
        r.fitXY += n * y;
        r.fitYY += y * y;
    }
    // The line start follows the edge once it is a pixel off: the measure
    // stays steady in between, which the slant needs.
    r.clockMoved = std::abs(edge) > kEdgeSlack;
    if (r.clockMoved)
        r.drift += ShiftClock(r, x, edge);
}

void StartRobustPicture(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post)
{
    PICTUREQUALITY& q = pvw->quality;
    q = PICTUREQUALITY{};
    std::strncpy(q.szFrontEnd, "robust", sizeof q.szFrontEnd - 1);
    q.fPhasingFound = true;
    q.snrRowsEvery = kSnrBandRows;
    StartRowSnr(r.bandSnr);
    q.dWhiteHz = r.whiteHz;
    q.dBlackHz = r.blackHz;
    if (r.startToneHz > 0.0)
        q.dStartToneHz = r.startToneHz;
    if (r.phasingLines > 0) {
        // Pixel frequency noise of a mean over N samples: (rate / 2 pi)^2 / (snr N^2)
        // for the snr in the filter's 2 x 900 Hz, above the FM threshold.
        const double var = r.noiseSum / r.phasingLines;
        const double nSamples = r.samplesPerPixel, hzPerRad = r.rate / robust::kTwoPi;
        if (var > 0.0)
            q.dSnrDb = 10.0 * std::log10(hzPerRad * hzPerRad / (var * nSamples * nSamples) * 1800.0 / 3000.0);
    }
    // Below these the picture's pixels are filtered over three or five
    // dots: noise costs more than the sharpness lost.
    r.smoothDots = q.dSnrDb < kSmoothFiveBelowDb ? 2 : q.dSnrDb < kSmoothBelowDb ? 1 : 0;
    // The edge's drift over the phasing lines: what the slant in force left.
    const double det = r.fitN * r.fitXX - r.fitX * r.fitX;
    if (AutomaticSlant() && r.fitN >= kSlantLines && det > 0.0) {
        const double residual = (r.fitN * r.fitXY - r.fitX * r.fitY) / det;
        const double sxx = det / r.fitN, syy = r.fitYY - r.fitY * r.fitY / r.fitN;
        const double sxy = r.fitXY - r.fitX * r.fitY / r.fitN;
        const double se = std::sqrt(std::max(0.0, (syy - residual * sxy) / (r.fitN - 2)) / sxx);
        // Noise or fading that blurs the edges leaves the slant as it was.
        if (se < kMaxSlantError)
            r.slantPixels = std::clamp(r.slantPixels + residual, -kMaxSlant, kMaxSlant);
    }
    if (AutomaticSlant())
        q.dSlantPer100 = 100.0 * r.slantPixels;
    x.sWhiteFreq = static_cast<std::int16_t>(r.whiteHz / robust::kUnitHz);
    x.sBlackFreq = static_cast<std::int16_t>(r.blackHz / robust::kUnitHz);
    if (s.fTrackCentre) {
        const int correction = (x.sBlackFreq + x.sWhiteFreq) / 2 - s.sCentreFreq;
        const platform::Hwnd info = pvw->hwndInfo.load();
        if (info != 0)
            post.post(info, WM_CENTRE_STEP, platform::makeLong(static_cast<std::uint16_t>(correction), 0), 0);
    }
    q.tStart = PictureClock();
    FormatPictureName(pvw->szFName, sizeof pvw->szFName, q.tStart, s.intTimeDif);
    std::memcpy(pvw->szLongFName, pvw->szFName, sizeof pvw->szLongFName);
    post.post(pvw->hwndMain, WM_SHOW_FILENAME, 0, 0);
    post.post(pvw->hwndMain, WM_PICTURE_START, 0, 0);
    pvw->ccnt = 0;
    pvw->rcnt = pvw->usMaxlines;
    r.runs[robust::kTone450] = 0;
}

void WriteLine(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post,
               const std::vector<float>& line)
{
    for (float hz : line) {
        const auto state = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
        if (state != kPictureStopWatch)
            return;
        x.cShade = RobustShade(r, x, pvw, hz);
        OutputPixel(x, s, pvw, post, state);
    }
}

bool JudgeLine(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state)
{
    const int n = static_cast<int>(r.pels), p = PulsePixels(r);
    const double white = Mean(r.line, n - p + kEdge, n - kEdge);
    const double black = Mean(r.line, kEdge, n - p - kEdge);
    const double span = r.whiteHz - r.blackHz;
    const bool phasing = white - black > 0.5 * span && black < r.blackHz + 0.25 * span;
    if (phasing) {
        r.holding = false;
        PhasingLine(r, x, white, black, p);
        std::copy(r.line.end() - robust::kTailDots, r.line.end(), std::begin(r.tail));
        return false;
    }
    if (!r.holding) {
        // One line unlike phasing may be a fade: wait for the next.
        std::swap(r.held, r.line);
        r.holding = true;
        return false;
    }
    if (!AdvanceState(x, state, kPictureEntry) || !AdvanceState(x, kPictureEntry, kPictureStopWatch))
        return false;
    r.lastState = kPictureStopWatch;
    StartRobustPicture(r, x, s, pvw, post);
    WriteLine(r, x, s, pvw, post, r.held);
    WriteLine(r, x, s, pvw, post, r.line);
    r.holding = false;
    // The filter centred on a dot needs the dots after it: the clock runs
    // that many dots late from here on.
    if (r.smoothDots > 0)
        ShiftClock(r, x, r.smoothDots);
    return true;
}

} // namespace

void RestartRobustPhasing(ROBUSTDATA& r, const WINDATA* /*pvw*/)
{
    std::fill(r.fold.begin(), r.fold.end(), 0.0f);
    r.foldWeight = 0.0;
    r.foldedLines = 0;
    r.col = 0;
    r.locked = r.holding = false;
    const double centre = r.base.centreHz();
    r.blackHz = centre - robust::kDeviationHz;
    r.whiteHz = centre + robust::kDeviationHz;
}

bool RobustPhasingPixel(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, double hz)
{
    if (r.col < static_cast<int>(r.line.size()))
        r.line[static_cast<std::size_t>(r.col)] = static_cast<float>(hz);
    if (++r.col < static_cast<int>(r.pels))
        return false;
    r.col = 0;
    // The fraction of a sample per line the whole samples per line leave, as
    // the picture's line ends carry it.
    if (x.intLineRemain > 0) {
        x.intLineRemainAdj += x.intLineRemain;
        if (x.intLineRemainAdj >= s.usLinesmin) {
            x.intLineRemainAdj -= s.usLinesmin;
            x.intScount += 1;
        }
    }
    const auto state = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
    if (r.locked) {
        SlantLineEnd(r, x);
        return JudgeLine(r, x, s, pvw, post, state);
    }
    for (std::size_t k = 0; k < r.fold.size(); ++k)
        r.fold[k] = static_cast<float>(r.fold[k] * kFoldDecay + r.line[k]);
    r.foldWeight = r.foldWeight * kFoldDecay + 1.0;
    if (++r.foldedLines >= kLinesBeforeLock)
        TryLock(r, x, state);
    return false;
}
