// The robust front end's picture rows: each row's pixel frequencies are kept
// a while. From the first rows the line start is found when no phasing set
// it (a picture started by hand, or sent without phasing); from each row
// against the rows before it, the slant the sender's clock still leaves is
// measured and taken out of the lines that follow.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "records/globals.h"
#include "reception/demodsteps.h"
#include "reception/frontend.h"
#include "reception/robuststate.h"

namespace {

// Line start: a row's change from the row above is an event where it
// exceeds this; the line start is where the events of the columns to its
// left come one row after those of the columns to its right.
constexpr double kEventHz = 200.0;
constexpr double kEventsOverNoise = 4.0; // times the median change
constexpr int kAlignRows = kTrackedRows;
constexpr int kLatestAlign = 3 * kAlignRows;
constexpr int kLastAlignTry = 6 * kAlignRows; // rows that tell nothing are given this long
constexpr int kAlignRetryRows = 10;
constexpr int kStartRows = 2;                  // a picture's first rows hold its start (a part line, filters filling)
constexpr double kPlateau = 0.05;              // scores closer than this (times the width) are as good
constexpr int kMinAlign = 3;                   // a smaller move is left alone (dots)
constexpr double kMinQuietRun = 0.003;         // the least margin about a start the changes mark
constexpr double kMaxQuietRun = 0.04;          // unchanging columns beyond this part of a line tell nothing
constexpr double kMaxMirroredRun = 0.1;        // unless their edges mirror each other
constexpr double kEvidence = 5.0;              // a score (times the width) that marks a start
constexpr double kClear = 0.8;                 // changes that continue past a start at least this plainly mark it
constexpr int kEdgeSlackDots = 2;              // a run's own edges flicker: they lie just past it
constexpr int kMinBeyondFlicker = 5;           // columns that must not change beyond a flickering edge
constexpr double kMirrorMatch = 200.0 * 200.0; // edges mirrored less than one such pair tell nothing
constexpr double kPhasingPulse = 0.05;         // the phasing pulse, part of a line
constexpr double kCentredShare = 0.3;          // a centred pulse's score against its mirror's
// Slant: each row against the row kGap above, shifted up to kShift dots;
// a batch of kBatch good matches moves the slant.
constexpr int kGap = 4;
constexpr int kLongGap = 16; // a longer base measures a smaller residual
constexpr int kNearMoves = 2;
constexpr int kShift = 4;
constexpr int kFirstBatch = 3; // the first move comes early: the rows before it stay slanted
constexpr int kBatch = 8;
constexpr double kGoodMatch = 0.7;
constexpr double kClearOfScatter = 3.0;    // standard errors
constexpr double kMinResidual = 0.01;      // dots per line: the chart's own slopes stay under it
constexpr double kMinLongResidual = 0.003; // and over the longer base
constexpr int kCatchUpRows = 32;           // a first move this early brings the drifted rows back
constexpr double kMaxCatchUp = 3.0;        // dots a later move brings back at most
constexpr double kMinDetailHz = 50.0;      // a row's spread below which it holds nothing to match
constexpr double kMaxSlant = 2.0;

const float* Row(const ROBUSTDATA& r, int index)
{
    return r.rows.data() + static_cast<std::size_t>(index % kTrackedRows) * r.pels;
}

// What the last kAlignRows rows say of a line start at each column.
struct LineStartEvidence {
    std::vector<double> score; // how well a start there explains the rows' changes
    std::vector<int> changes;  // each column's changes, those of one dot alone left out
    int best = 0;              // the best scored start (the first of equals)
    double bestClear = 0.0;    // how plainly it explains them: near 1 where they all continue one row later past it
};

// False when the rows hold too few changes to tell.
bool LineStartScores(const ROBUSTDATA& r, LineStartEvidence& ev)
{
    const int w = static_cast<int>(r.pels), first = r.rowsSeen - kAlignRows;
    const int k = kAlignRows - 1; // row pairs
    // Noise makes changes of its own: an event must stand well clear of
    // the typical change from row to row.
    std::vector<float> change(static_cast<std::size_t>(k) * w);
    for (int j = 0; j < k; ++j) {
        const float* a = Row(r, first + j);
        const float* b = Row(r, first + j + 1);
        for (int c = 0; c < w; ++c)
            change[static_cast<std::size_t>(j) * w + c] = std::abs(b[c] - a[c]);
    }
    std::vector<float> sorted = change;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const double threshold = std::max(kEventHz, kEventsOverNoise * *middle);
    std::vector<int> left(static_cast<std::size_t>(k), 0), total(static_cast<std::size_t>(k), 0);
    std::vector<std::uint8_t> events(static_cast<std::size_t>(k) * w);
    for (int j = 0; j < k; ++j) {
        for (int c = 0; c < w; ++c) {
            const bool e = change[static_cast<std::size_t>(j) * w + c] > threshold;
            events[static_cast<std::size_t>(j) * w + c] = e;
            total[static_cast<std::size_t>(j)] += e;
        }
        // A change of nearly every column is a row the clock moved in, or a
        // burst: it tells nothing of the columns.
        if (total[static_cast<std::size_t>(j)] > 0.8 * w) {
            std::fill(events.begin() + static_cast<std::ptrdiff_t>(j) * w,
                      events.begin() + static_cast<std::ptrdiff_t>(j + 1) * w, 0);
            total[static_cast<std::size_t>(j)] = 0;
        }
    }
    // A column's changes that a neighbour shares: noise strikes one dot.
    ev.changes.assign(static_cast<std::size_t>(w), 0);
    for (int j = 0; j < k; ++j) {
        const std::uint8_t* e = events.data() + static_cast<std::size_t>(j) * w;
        for (int c = 0; c < w; ++c)
            ev.changes[static_cast<std::size_t>(c)] += e[c] && (e[(c + w - 1) % w] || e[(c + 1) % w]);
    }
    // For a start at s: events of columns s.. at pair j (right[j]) and of
    // columns ..s-1 at pair j + 1 (left[j + 1]) are one change; at the same
    // pair they are two things that changed together.
    ev.score.assign(static_cast<std::size_t>(w), 0.0);
    double best = -1e300, worst = 1e300;
    for (int s = 0; s < w; ++s) {
        if (s > 0)
            for (int j = 0; j < k; ++j)
                left[static_cast<std::size_t>(j)] += events[static_cast<std::size_t>(j) * w + s - 1];
        double later = 0.0, together = 0.0;
        for (int j = 0; j < k; ++j) {
            const double right = total[static_cast<std::size_t>(j)] - left[static_cast<std::size_t>(j)];
            later += right * (j + 1 < k ? left[static_cast<std::size_t>(j) + 1] : 0.0);
            together += right * left[static_cast<std::size_t>(j)];
        }
        const double sum = later - together;
        ev.score[static_cast<std::size_t>(s)] = sum;
        if (sum > best) {
            best = sum;
            ev.best = s;
            ev.bestClear = later + together > 0.0 ? sum / (later + together) : 0.0;
        }
        worst = std::min(worst, sum);
    }
    return best - worst >= 2.0 * w;
}

// The run of columns about `at` that did not change: the margins and
// borders about a line start. The edge between two of them may flicker as
// the clock moves: a few columns that changed, between wide runs that did
// not, do not end it (a grating's narrow ones do).
std::pair<int, int> QuietRun(const std::vector<int>& changes, int at)
{
    const int w = static_cast<int>(changes.size());
    const auto quiet = [&](int c) { return changes[static_cast<std::size_t>((c % w + w) % w)] == 0; };
    // The end of the unbroken run from c in direction d.
    const auto end = [&](int c, int d) {
        while (std::abs(c + d - at) < w / 2 && quiet(c + d))
            c += d;
        return c;
    };
    const auto extend = [&](int c, int d) {
        c = end(c, d);
        for (;;) {
            int gap = 1; // to the next column that did not change
            while (gap <= kEdgeSlackDots + 1 && !quiet(c + gap * d))
                ++gap;
            if (gap > kEdgeSlackDots + 1 || std::abs(c + gap * d - at) >= w / 2)
                return c;
            const int next = end(c + gap * d, d);
            if (std::abs(next - c) - gap < kMinBeyondFlicker)
                return c;
            c = next;
        }
    };
    return {extend(at, -1), extend(at, +1)};
}

// Where in columns lo..hi (unchanging ones about the line start) the
// rows mirror themselves: a sender's margins and frame are alike at both
// ends of its line, so each edge there has its mirror image across the
// start. None when no edges there mirror each other.
std::optional<int> MirrorCentre(const ROBUSTDATA& r, int lo, int hi)
{
    const int w = static_cast<int>(r.pels);
    // The rows' mean, and its steps from column to column, a little past lo..hi.
    const int from = lo - kEdgeSlackDots, to = hi + kEdgeSlackDots;
    std::vector<double> mean(static_cast<std::size_t>(to - from + 2), 0.0);
    for (int j = r.rowsSeen - kAlignRows; j < r.rowsSeen; ++j) {
        const float* row = Row(r, j);
        for (int c = from; c <= to + 1; ++c)
            mean[static_cast<std::size_t>(c - from)] += row[(c % w + w) % w];
    }
    const auto step = [&](int c) {
        return (mean[static_cast<std::size_t>(c + 1 - from)] - mean[static_cast<std::size_t>(c - from)]) / kAlignRows;
    };
    // Centre t / 2: the step after column c mirrors the step after t - c - 1,
    // with its sign turned.
    std::optional<int> centre;
    double bestMatch = kMirrorMatch;
    for (int t = 2 * lo; t <= 2 * hi + 1; ++t) {
        double match = 0.0;
        for (int c = from; c <= to && 2 * c + 1 < t; ++c)
            if (const int m = t - c - 1; m <= to)
                match -= step(c) * step(m);
        if (match > bestMatch) {
            bestMatch = match;
            centre = t;
        }
    }
    return centre;
}

// Centre t / 2 as a column: an odd t lies between two, the start is the right one.
int CentreColumn(int t, int w)
{
    return (static_cast<int>(std::floor((t + 1) / 2.0)) % w + w) % w;
}

// The column where the sender's line starts; none when the rows cannot tell.
std::optional<int> FindLineStart(const ROBUSTDATA& r)
{
    const int w = static_cast<int>(r.pels);
    LineStartEvidence ev;
    if (!LineStartScores(r, ev))
        return std::nullopt;
    // Changes that plainly continue one row later mark the start; without
    // them a picture begun on its start tone starts near its first column,
    // and one begun by hand waits for rows that tell.
    const bool marked = ev.score[static_cast<std::size_t>(ev.best)] > kEvidence * w && ev.bestClear >= kClear;
    int at = 0;
    if (marked)
        at = ev.best;
    else if (r.lineStartFrom != LineStartFrom::kStartTone)
        return std::nullopt;
    const auto [lo, hi] = QuietRun(ev.changes, at);
    // A chart's diagonal lines may look like a start: one amid the picture's
    // changes, with no margin about it, is not taken.
    if (marked && hi - lo < kMinQuietRun * w)
        return std::nullopt;
    // Mirrored edges tell the start in a wide run; a wider run without them
    // is a part of the line where nothing changed.
    if (const auto mirrored = MirrorCentre(r, lo, hi); mirrored && hi - lo <= kMaxMirroredRun * w)
        return CentreColumn(*mirrored, w);
    if (hi - lo <= kMaxQuietRun * w)
        return CentreColumn(lo + hi, w);
    return std::nullopt;
}

// How far row n's content lies right of row n - kGap's, in dots; false
// when the rows do not match well.
bool RowShift(const ROBUSTDATA& r, int n, int gap, double& shift)
{
    const int w = static_cast<int>(r.pels);
    const float* a = Row(r, n - gap);
    const float* b = Row(r, n);
    double ma = 0, mb = 0;
    for (int c = 0; c < w; ++c) {
        ma += a[c];
        mb += b[c];
    }
    ma /= w;
    mb /= w;
    double corr[2 * kShift + 1] = {}, aa = 0, bb = 0;
    for (int c = 0; c < w; ++c) {
        aa += (a[c] - ma) * (a[c] - ma);
        bb += (b[c] - mb) * (b[c] - mb);
    }
    for (int k = -kShift; k <= kShift; ++k) {
        double sum = 0;
        for (int c = 0; c < w; ++c)
            sum += (a[c] - ma) * (b[(c + k + w) % w] - mb);
        corr[k + kShift] = sum;
    }
    const int peak = static_cast<int>(std::max_element(std::begin(corr), std::end(corr)) - std::begin(corr));
    const double detail = kMinDetailHz * kMinDetailHz * w;
    if (peak == 0 || peak == 2 * kShift || aa < detail || bb < detail || corr[peak] / std::sqrt(aa * bb) < kGoodMatch)
        return false;
    const double l = corr[peak - 1], m = corr[peak], h = corr[peak + 1];
    const double den = l - 2 * m + h;
    shift = peak - kShift + (den < 0.0 ? 0.5 * (l - h) / den : 0.0);
    return true;
}

// Rows compared this far apart: a longer base once the slant is near.
int RowGap(const ROBUSTDATA& r)
{
    return r.slantMoves >= kNearMoves ? kLongGap : kGap;
}

void TrackSlant(ROBUSTDATA& r, FAXDATA& x, WINDATA* pvw)
{
    if (r.slantHold > 0) {
        --r.slantHold;
        return;
    }
    const int gap = RowGap(r);
    double shift = 0.0;
    if (r.rowsSeen <= gap || !RowShift(r, r.rowsSeen - 1, gap, shift))
        return;
    r.slantSum += shift / gap;
    r.slantSumSq += (shift / gap) * (shift / gap);
    if (++r.slantCount < (r.slantMoves == 0 ? kFirstBatch : kBatch))
        return;
    const double n = r.slantCount;
    const double residual = r.slantSum / n;
    const double spread = std::sqrt(std::max(0.0, r.slantSumSq / n - residual * residual) / (n - 1));
    r.slantSum = r.slantSumSq = 0.0;
    r.slantCount = 0;
    pvw->quality.dSlantResidualPer100 = 100.0 * residual;
    // In noise the rows' shifts scatter: only a residual clear of the
    // scatter moves the slant.
    if (std::abs(residual) < std::max(gap == kLongGap ? kMinLongResidual : kMinResidual, kClearOfScatter * spread))
        return;
    ++r.slantMoves;
    r.slantPixels = std::clamp(r.slantPixels + residual, -kMaxSlant, kMaxSlant);
    // The rows drifted by the residual since the last move: the next rows
    // start where the first did. A first move comes early; a later one
    // brings back a few dots at most.
    const double drifted = residual * (r.rowsTotal - r.rowsAtMove);
    if ((r.slantMoves == 1 && r.rowsTotal <= kCatchUpRows) || (r.slantMoves > 1 && std::abs(drifted) <= kMaxCatchUp))
        x.intScount += static_cast<std::int32_t>(std::lround(drifted * r.samplesPerPixel));
    r.rowsAtMove = r.rowsTotal;
    // Rows already compared were made with the old slant.
    r.slantHold = RowGap(r);
    pvw->quality.dSlantPer100 = 100.0 * r.slantPixels;
}

void Align(ROBUSTDATA& r, WINDATA* pvw)
{
    r.aligned = true;
    const int w = static_cast<int>(r.pels);
    int start = 0;
    if (r.lineStartFrom == LineStartFrom::kPhasing) {
        // Phasing put the line start at the pulse's end; a sender that
        // centres the pulse on the line start begins half a pulse earlier.
        // Its rows explain the changes there about as well as a start half a
        // pulse later fails to; noise and a chart's own steps come far short.
        LineStartEvidence ev;
        const int half = static_cast<int>(std::lround(kPhasingPulse / 2 * w)), centred = w - half;
        if (LineStartScores(r, ev)) {
            const std::vector<double>& score = ev.score;
            const double there = score[static_cast<std::size_t>(centred)];
            if (there > score[0] + kPlateau * w &&
                there > kCentredShare * std::abs(score[static_cast<std::size_t>(half)]))
                start = centred;
        }
    } else if (const auto found = FindLineStart(r)) {
        start = *found;
    } else if (r.rowsTotal < kLastAlignTry) {
        // Rows with nothing to tell by: later rows may.
        r.aligned = false;
        r.nextAlignTry = r.rowsTotal + kAlignRetryRows;
        return;
    }
    const int signedStart = start > w / 2 ? start - w : start;
    if (std::abs(signedStart) < kMinAlign)
        return;
    if (pvw->usRealign.load(std::memory_order_relaxed) != 0)
        return; // the user's alignment goes first
    r.alignColumn = static_cast<std::uint16_t>(start);
    pvw->usRealign.store(r.alignColumn, std::memory_order_relaxed);
}

} // namespace

void TrackedRowEnded(ROBUSTDATA& r, FAXDATA& x, WINDATA* pvw)
{
    ++r.rowsTotal;
    if (r.alignColumn != 0) {
        // The row just cut is part of two: tracking starts again after it.
        if (pvw->usRealign.load(std::memory_order_relaxed) != 0)
            return;
        r.alignColumn = 0;
        r.rowsSeen = 0;
        r.slantHold = 0;
        return;
    }
    ++r.rowsSeen;
    // Both follow the Alignment menu's automatic item.
    // The line start is read from rows of one slant: once the rows have not
    // moved it for a while, or late.
    const bool steady = r.slantKept || r.rowsTotal - r.rowsAtMove >= kAlignRows || r.rowsTotal >= kLatestAlign;
    if (!r.aligned && r.rowsSeen >= kAlignRows + kStartRows && r.rowsTotal >= r.nextAlignTry && steady &&
        AutomaticSlant())
        Align(r, pvw);
    // A slant measured on enough phasing lines, or in noise, is kept as it is.
    if (AutomaticSlant() && !r.slantKept)
        TrackSlant(r, x, pvw);
}

void StartRowTracking(ROBUSTDATA& r, LineStartFrom from)
{
    r.rowsSeen = 0;
    r.slantHold = 0;
    r.slantCount = 0;
    r.slantMoves = 0;
    r.rowsTotal = r.rowsAtMove = 0;
    r.slantSum = r.slantSumSq = 0.0;
    r.lineStartFrom = from;
    r.slantKept = false;
    r.aligned = false;
    r.nextAlignTry = 0;
    r.alignColumn = 0;
}

void TrackRowPixel(ROBUSTDATA& r, int col, double hz)
{
    if (col >= 0 && col < static_cast<int>(r.pels) && !r.rows.empty())
        r.rows[static_cast<std::size_t>(r.rowsSeen % kTrackedRows) * r.pels + col] = static_cast<float>(hz);
}
