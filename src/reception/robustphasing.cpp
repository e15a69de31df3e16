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
#include "reception/demodulator.h"
#include "reception/frontend.h"
#include "reception/robuststate.h"

namespace {

constexpr double kPulse = 0.05;            // the white pulse, part of a line
constexpr double kFoldDecay = 0.7;         // weight of a folded line one line later
constexpr int kLinesBeforeLock = 3;        // lines folded before a lock is tried
constexpr double kMinContrastHz = 350;     // pulse over rest, of a nominal 800
constexpr double kEdgeSlack = 2.0;         // pixels the edge may wander before the clock follows
constexpr int kEdge = 4;                   // pixels either side of an edge measured
constexpr double kSmoothBelowDb = 15.0;    // estimated SNR that calls for the pixel filter
constexpr double kSmoothFiveBelowDb = 6.0; // and for its five-dot form
constexpr int kSettleLines = 1;            // locked lines before the edge is fitted
constexpr int kSlantLines = 4;             // fitted lines that give a slant the rows refine
constexpr int kKeptSlantLines = 8;         // fitted lines that give a slant kept for the picture
constexpr double kMaxSlant = 2.0;          // pixels per line: 1000 ppm at 1808 dots
constexpr double kMaxSlantError = 0.008;   // standard error of a slant to be kept, pixels per line
constexpr double kRoughSlantError = 0.05;  // and of one the rows refine
constexpr double kSignificant = 2.0;       // standard errors a slope must pass to move the slant
constexpr double kTrackRowsAboveDb = 15.0; // estimated SNR over which the rows track the slant
// The line rate: the phasing pulses' period. Whiteness in 5 ms bins, a
// second of them compared with the second a line earlier for each rate; the
// shortest period that matches is the sender's (a 120-lpm pulse train also
// matches itself a 60-lpm line later).
constexpr double kBinSeconds = 0.005;
constexpr int kRateWindow = 200;
constexpr double kRateMatch = 0.35; // correlation; noise alone about 0.07
constexpr unsigned kRates[] = {120, 90, 60};
constexpr int kUndecidedLines = 12; // lines after which phasing locks at the rate in force
// A picture without phasing: lines in a row, after any start tone, that
// are mostly light and like the line before.
constexpr int kPictureLikeLines = 4;
constexpr double kPictureWhiteness = 0.3;
constexpr double kPictureLikeness = 0.3;

int PulsePixels(const ROBUSTDATA& r)
{
    return std::max(2 * kEdge + 2, static_cast<int>(std::lround(r.pels * kPulse)));
}

// How white a frequency is, 0 black .. 1 white, between the greys given.
double Whiteness(double black, double white, double hz)
{
    const double span = white - black;
    return span > 1.0 ? std::clamp((hz - black) / span, 0.0, 1.0) : 0.0;
}

// And by the calibration.
double Whiteness(const ROBUSTDATA& r, double hz)
{
    return Whiteness(r.blackHz, r.whiteHz, hz);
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

bool StartToneSounding(const ROBUSTDATA& r)
{
    return r.runs[robust::kTone300] > 0 || r.runs[robust::kTone675] > 0 || r.audioRuns[robust::kTone300] > 0 ||
           r.audioRuns[robust::kTone675] > 0;
}

void RatePixel(ROBUSTDATA& r, double hz)
{
    // A start tone's alternation beats with the bins: only what follows counts.
    if (StartToneSounding(r) || r.rateBins.empty()) {
        r.binPos = r.binsFilled = 0;
        r.binSum = r.binSamples = 0.0;
        return;
    }
    r.binSum += Whiteness(r, hz);
    r.binSamples += r.samplesPerPixel;
    const double bin = r.rate * kBinSeconds;
    if (r.binSamples < bin)
        return;
    r.rateBins[static_cast<std::size_t>(r.binPos)] = static_cast<float>(r.binSum * r.samplesPerPixel / r.binSamples);
    r.binPos = (r.binPos + 1) % kRateBins;
    r.binsFilled = std::min(r.binsFilled + 1, kRateBins);
    // The part of a pixel past the bin's end starts the next one.
    r.binSamples -= bin;
    r.binSum = 0.0;
}

// Correlation of the last second of bins with the second `lag` bins before.
double LagMatch(const ROBUSTDATA& r, int lag)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int k = 0; k < kRateWindow; ++k) {
        const double a = r.rateBins[static_cast<std::size_t>((r.binPos - 1 - k + 2 * kRateBins) % kRateBins)];
        const double b = r.rateBins[static_cast<std::size_t>((r.binPos - 1 - k - lag + 2 * kRateBins) % kRateBins)];
        sa += a;
        sb += b;
        saa += a * a;
        sbb += b * b;
        sab += a * b;
    }
    const double n = kRateWindow;
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // A steady signal (a tone's alternation averaged out) has no period.
    if (va < 1e-3 * n || vb < 1e-3 * n)
        return 0.0;
    return (sab - sa * sb / n) / std::sqrt(va * vb);
}

// The sender's line rate, 0 while the bins cannot tell.
unsigned DetectedRate(const ROBUSTDATA& r)
{
    for (unsigned lpm : kRates) {
        const int lag = static_cast<int>(std::lround(60.0 / lpm / kBinSeconds));
        if (r.binsFilled < lag + kRateWindow)
            return 0;
        if (LagMatch(r, lag) >= kRateMatch)
            return lpm;
    }
    return 0;
}

// Normalised correlation of two lines.
double Likeness(const std::vector<float>& a, const std::vector<float>& b)
{
    const double n = static_cast<double>(a.size());
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        sa += a[k];
        sb += b[k];
        saa += static_cast<double>(a[k]) * a[k];
        sbb += static_cast<double>(b[k]) * b[k];
        sab += static_cast<double>(a[k]) * b[k];
    }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va > 0.0 && vb > 0.0 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0.0;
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
    r.drift = r.pendingMove = r.lineMove = 0.0;
    r.lockedLines = 0;
    r.edges.clear();
    r.phasingLines = 0;
    r.blackSum = r.whiteSum = r.noiseSum = 0.0;
    std::fill(std::begin(r.tail), std::end(r.tail), static_cast<float>(white));
    AdvanceState(x, state, kPhasingBlack);
    return true;
}

// A locked line that is phasing: grey calibration, noise and the edge.
void PhasingLine(ROBUSTDATA& r, double white, double black, int p)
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

    // The falling edge at this line's start: white area about pixel 0, by
    // this line's own greys (the calibration still settles on the first lines).
    double edge = -kEdge;
    for (int k = 0; k < kEdge; ++k)
        edge += Whiteness(black, white, r.tail[robust::kTailDots - kEdge + k]) +
                Whiteness(black, white, r.line[static_cast<std::size_t>(k)]);
    if (r.phasingLines > kSettleLines && static_cast<int>(r.edges.size()) < kEdgeLines)
        r.edges.emplace_back(r.lockedLines, r.drift + edge);
    // The line start follows the edge once it is two pixels off, in the
    // middle of the next line, where no edge is measured: every line's edge
    // is measured on one clock, and the measure stays steady in between.
    // A move made in this line's middle is not in this edge yet.
    const double off = edge - r.lineMove;
    r.pendingMove = std::abs(off) > kEdgeSlack ? off : 0.0;
}

// A straight line through the phasing lines' edges: where the edge lies on
// a line, in pixels, and how far it moves a line (the slant the clock
// left), with its standard error. A line of a fractional number of samples
// puts the edge a little apart on odd and even lines: that alternation is
// fitted too, and left out of the line.
struct EdgeFit {
    double mid = 0.0, at = 0.0, slope = 0.0, se = 0.0;
    double edgeAt(double line) const { return at + slope * (line - mid); }
};

bool FitEdges(const std::vector<std::pair<double, double>>& edges, EdgeFit& fit)
{
    const auto n = static_cast<int>(edges.size());
    if (n < kSlantLines)
        return false;
    // One slope through odd and even lines, each with its own mean.
    const auto parity = [](double line) { return static_cast<std::size_t>(std::lround(line) % 2 != 0); };
    double count[2] = {}, meanX[2] = {}, meanY[2] = {};
    for (const auto& [x, y] : edges) {
        const std::size_t g = parity(x);
        ++count[g];
        meanX[g] += x;
        meanY[g] += y;
    }
    if (count[0] == 0 || count[1] == 0)
        return false;
    for (std::size_t g = 0; g < 2; ++g) {
        meanX[g] /= count[g];
        meanY[g] /= count[g];
    }
    double sxx = 0.0, sxy = 0.0;
    for (const auto& [x, y] : edges) {
        const std::size_t g = parity(x);
        sxx += (x - meanX[g]) * (x - meanX[g]);
        sxy += (x - meanX[g]) * (y - meanY[g]);
    }
    if (sxx < 1e-9)
        return false;
    const double slope = sxy / sxx;
    double rss = 0.0;
    for (const auto& [x, y] : edges) {
        const std::size_t g = parity(x);
        const double d = y - meanY[g] - slope * (x - meanX[g]);
        rss += d * d;
    }
    // The line between the odd and even lines' own, at the middle line.
    const double mid = (meanX[0] * count[0] + meanX[1] * count[1]) / n;
    const double at = (meanY[0] + meanY[1] + slope * (2 * mid - meanX[0] - meanX[1])) / 2;
    fit = {mid, at, slope, std::sqrt(std::max(0.0, rss / std::max(1, n - 3) / sxx))};
    return true;
}

void StartRobustPicture(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post)
{
    PICTUREQUALITY& q = pvw->quality;
    q = PICTUREQUALITY{};
    std::strncpy(q.szFrontEnd, "robust", sizeof q.szFrontEnd - 1);
    q.fPhasingFound = r.locked;
    q.usLinesMin = r.lpm;
    q.fLineRateDetected = r.rateFound;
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
    // The next line starts where the fitted edge will be. A few phasing
    // lines give a slant for the rows to refine; many, one to keep.
    bool slantMeasured = false, roughSlant = false;
    EdgeFit fit;
    const bool rowsRefine = !(std::isfinite(q.dSnrDb) && q.dSnrDb < kTrackRowsAboveDb);
    if (AutomaticSlant() && FitEdges(r.edges, fit)) {
        slantMeasured = fit.se < kMaxSlantError && static_cast<int>(r.edges.size()) >= kKeptSlantLines;
        // Noise or fading that blurs the edges leaves the slant as it was.
        if (slantMeasured || (rowsRefine && fit.se < kRoughSlantError)) {
            // A slope within the noise confirms the slant in force.
            if (std::abs(fit.slope) > kSignificant * fit.se) {
                r.slantPixels = std::clamp(r.slantPixels + fit.slope, -kMaxSlant, kMaxSlant);
                roughSlant = !slantMeasured;
            }
            ShiftClock(r, x, fit.edgeAt(r.lockedLines + 1) - r.drift - r.lineMove);
        }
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
    BeginPicture(pvw, s, post);
    pvw->ccnt = 0;
    pvw->rcnt = pvw->usMaxlines;
    StartRowTracking(r, r.locked ? LineStartFrom::kPhasing : LineStartFrom::kStartTone);
    // The picture's rows keep the slant right unless the phasing measured it,
    // or showed noise that would scatter the rows' match.
    r.slantKept = slantMeasured || !rowsRefine;
    // A first slant from the phasing is the rows' first move.
    if (roughSlant)
        r.slantMoves = 1;
    r.runs[robust::kTone450] = 0;
    r.audioRuns[robust::kTone450] = 0;
}

void WriteLine(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post,
               const std::vector<float>& line)
{
    for (float hz : line) {
        const auto state = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
        if (state != kPictureStopWatch)
            return;
        PicturePixel(r, x, s, pvw, post, state, hz, false);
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
        PhasingLine(r, white, black, p);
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

// A search that sees a picture and no phasing starts the picture with the
// line in hand; its line start is found from its first rows.
bool PictureWithoutPhasing(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post,
                           DemodState state)
{
    const int n = static_cast<int>(r.pels);
    double white = 0.0;
    for (float hz : r.line)
        white += Whiteness(r, hz);
    const bool like =
        !StartToneSounding(r) && white / n > kPictureWhiteness && Likeness(r.line, r.previous) > kPictureLikeness;
    r.pictureLines = like ? r.pictureLines + 1 : 0;
    std::swap(r.previous, r.line);
    if (r.pictureLines < kPictureLikeLines)
        return false;
    if (!AdvanceState(x, state, kPictureEntry) || !AdvanceState(x, kPictureEntry, kPictureStopWatch))
        return false;
    r.lastState = kPictureStopWatch;
    StartRobustPicture(r, x, s, pvw, post);
    WriteLine(r, x, s, pvw, post, r.previous);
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
    r.searchLines = r.pictureLines = 0;
    r.phasingLines = 0;
    r.edges.clear();
    r.pendingMove = r.lineMove = 0.0;
    r.binPos = r.binsFilled = 0;
    r.binSum = r.binSamples = 0.0;
    r.rateFound = false;
    const double centre = r.base.centreHz();
    r.blackHz = centre - robust::kDeviationHz;
    r.whiteHz = centre + robust::kDeviationHz;
}

bool RobustPhasingPixel(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, double hz)
{
    if (r.col < static_cast<int>(r.line.size()))
        r.line[static_cast<std::size_t>(r.col)] = static_cast<float>(hz);
    if (!r.locked)
        RatePixel(r, hz);
    if (++r.col < static_cast<int>(r.pels)) {
        if (r.col == static_cast<int>(r.pels) / 2 && r.pendingMove != 0.0) {
            r.lineMove = ShiftClock(r, x, r.pendingMove);
            r.pendingMove = 0.0;
        }
        return false;
    }
    r.col = 0;
    // The fraction of a sample per line the whole samples per line leave, as
    // the picture's line ends carry it.
    x.intScount += LineRemainderStep(x, s.usLinesmin);
    const auto state = static_cast<DemodState>(x.flag.load(std::memory_order_relaxed));
    if (r.locked) {
        ++r.lockedLines;
        SlantLineEnd(r, x);
        const bool started = JudgeLine(r, x, s, pvw, post, state);
        // A move in this line's middle is seen from the next line's edge on.
        r.drift += r.lineMove;
        r.lineMove = 0.0;
        return started;
    }
    const unsigned found = DetectedRate(r);
    if (found != 0 && found != r.lpm) {
        SwitchLineRate(r, x, s, found);
        return false;
    }
    r.rateFound = found != 0;
    r.searchLines = StartToneSounding(r) ? 0 : r.searchLines + 1;
    for (std::size_t k = 0; k < r.fold.size(); ++k)
        r.fold[k] = static_cast<float>(r.fold[k] * kFoldDecay + r.line[k]);
    r.foldWeight = r.foldWeight * kFoldDecay + 1.0;
    if (++r.foldedLines >= kLinesBeforeLock && (r.rateFound || r.searchLines >= kUndecidedLines) &&
        TryLock(r, x, state))
        return false;
    return PictureWithoutPhasing(r, x, s, pvw, post, state);
}

void SwitchLineRate(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, unsigned lpm)
{
    if (!r.rateSwitched) {
        r.savedSampline = x.usSampline;
        r.savedLineRemain = x.intLineRemain;
        r.rateSwitched = true;
    }
    r.lpm = lpm;
    r.rateFound = true;
    const unsigned total = r.rate * 60u;
    x.usSampline = static_cast<std::uint16_t>(total / lpm);
    // The line end carries the remainder in the setting's units.
    const unsigned set = s.usLinesmin != 0 ? s.usLinesmin : lpm;
    x.intLineRemain = static_cast<std::int32_t>(std::lround((total % lpm) * static_cast<double>(set) / lpm));
    x.intLineRemainAdj = 0;
    r.switchedSampline = x.usSampline;
    r.samppel = x.usSampline / static_cast<std::int32_t>(r.pels);
    r.samppelRemain = x.usSampline % static_cast<std::int32_t>(r.pels);
    r.samplesPerPixel = r.rate * 60.0 / lpm / r.pels;
    std::fill(r.fold.begin(), r.fold.end(), 0.0f);
    r.foldWeight = 0.0;
    r.foldedLines = 0;
    r.searchLines = r.pictureLines = 0;
    r.col = 0;
}
