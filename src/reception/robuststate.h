// The robust front end's own state, shared by its source files. One for the
// program, like the reception record; touched only under the reception
// exclusion.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/messaging.h"
#include "records/demodstate.h"
#include "records/faxdata.h"
#include "records/windata.h"
#include "reception/audiotones.h"
#include "reception/robustdsp.h"
#include "reception/robustunits.h"
#include "reception/rowsnr.h"

// Rows of the picture kept for its tracking; 5 ms bins kept for the line rate.
constexpr int kTrackedRows = 50;
constexpr int kRateBins = 600;
constexpr int kEdgeLines = 120; // phasing lines fitted for the slant: a minute at 120 lpm

// What a picture's line start rests on as its rows begin: the phasing, the
// start tone (its line clock ran from the tone), or nothing (begun by hand).
enum class LineStartFrom { kPhasing, kStartTone, kNothing };

struct ROBUSTDATA {
    robust::Baseband base;
    robust::ToneMeter tones;
    robust::AudioToneMeter audio; // start and stop as plain tones
    robust::Complex pixelSum;     // products since the last pixel end
    robust::Complex lastSum[5];   // those of the last five pixels, the newest last
    int smoothDots = 0;           // dots the pixel filter reaches either side: 0, 1 or 2
    double levelSum = 0.0;        // |sample| since the last level figure
    std::int32_t levelCount = 0;

    // What the filters were made for: the rate, the line rate set and the
    // one in force (found from the phasing lines), the dots per line.
    unsigned rate = 0, setLpm = 0, lpm = 0, pels = 0;
    std::int32_t samppel = 1, samppelRemain = 0; // the pixel clock: samples a pixel, and the remainder a line
    std::int32_t decimation = 1, inSum = 0;      // samples summed into one for the filters
    double decimated = 0.0;
    double samplesPerPixel = 1.0;

    // Tone windows in a row whose share passed the threshold.
    int runs[robust::kTones] = {};
    // Audio windows in a row that held a plain tone; the start tone whose
    // run has just ended, 0 for none.
    int audioRuns[robust::kTones] = {};
    double audioStartEnded = 0.0;
    std::int32_t lastState = 0;
    double startToneHz = 0.0; // the start tone heard last, 0 for none

    // Grey mapping, in Hz; measured on the phasing lines.
    double blackHz = 1500.0, whiteHz = 2300.0;
    bool calibrated = false;

    // Phasing: pixel frequencies of the line in progress, the fold of
    // several lines, a line judged not to be phasing that waits for the next.
    std::vector<float> line, fold, held;
    int col = 0, foldedLines = 0;
    double foldWeight = 0.0;
    bool locked = false, holding = false, discardPixel = false;
    int phasingLines = 0, lockedLines = 0; // phasing lines, and all lines, since the lock
    double blackSum = 0.0, whiteSum = 0.0, noiseSum = 0.0;
    float tail[robust::kTailDots] = {}; // the last pixels of the previous line
    // The clock's drift over the locked phasing lines: the line start's
    // total move in pixels, a move waiting for the middle of the line, the
    // move made in this line, and where the edge was on each line (line,
    // pixels), for the slant's fit.
    double drift = 0.0, pendingMove = 0.0, lineMove = 0.0;
    std::vector<std::pair<double, double>> edges;
    // Automatic slant: pixels per line the line starts move, applied to
    // every line from the lock on and kept for the next pictures; the
    // fraction of a sample owed.
    double slantPixels = 0.0, slantOwed = 0.0;

    // The picture's band: the cutoff chosen from the SNR (0 while phasing's
    // is in force), a new rate or cutoff waiting for the sample loop, and
    // the cutoffs of the rows so far.
    double pictureCutoffHz = 0.0, retuneCutoffHz = 0.0;
    std::int32_t retuneDecimation = 0;
    double cutoffSum = 0.0;
    int cutoffRows = 0, quietRows = 0;
    robust::PowerMeter power;
    double pixelPower = 0.0; // |z|^2 summed since the last pixel end
    std::int32_t pixelSamples = 0;
    double smoothPower = 0.0; // the pixels' power, smoothed along the line
    // Fades: the hz and signal-to-noise of the row in progress and the one
    // before it, where it lies in the bitmap, and the one before that as
    // written; rows repaired so far.
    std::vector<float> rowHz, rowSnr, prevHz, prevSnr, aboveHz, aboveSnr;
    std::int32_t rowAt = 0, prevAt = -1;
    bool aboveValid = false;
    // The carrier search, its last finding and the notch's frequency, 0 for none.
    robust::CarrierFinder carriers;
    double carrierHz = 0.0, carrierSeenHz = 0.0;
    ROWSNR bandSnr; // the SNR along the picture, a figure per band of rows

    // Line rate: whiteness in 5 ms bins over the last seconds of the phasing
    // search; the setting's line timing while another rate is in force.
    std::vector<float> rateBins;
    int binPos = 0, binsFilled = 0;
    double binSum = 0.0, binSamples = 0.0;
    bool rateFound = false, rateSwitched = false;
    std::uint16_t savedSampline = 0, switchedSampline = 0;
    std::int32_t savedLineRemain = 0;
    // Lines of the phasing search so far, and those in a row that look like
    // a picture (no phasing sent, or joined late).
    int searchLines = 0, pictureLines = 0;
    std::vector<float> previous;

    // The picture's own rows (pixel frequencies, a ring): the line start
    // found once from the first rows, the slant kept right from row to row.
    std::vector<float> rows;
    int rowsSeen = 0, slantHold = 0, slantCount = 0, slantMoves = 0, rowsTotal = 0, rowsAtMove = 0;
    int nextAlignTry = 0; // rows before the line start is looked for again
    double slantSum = 0.0, slantSumSq = 0.0;
    LineStartFrom lineStartFrom = LineStartFrom::kNothing;
    bool aligned = false, slantKept = false;
    std::uint16_t alignColumn = 0;
};

ROBUSTDATA& Robust();

// A line has ended: the automatic slant lengthens or shortens the next.
void SlantLineEnd(ROBUSTDATA& r, FAXDATA& x);

// States 3 to 6: the pixel's frequency joins the phasing search. True when
// the picture has started (its first lines are already written).
bool RobustPhasingPixel(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, double hz);
void RestartRobustPhasing(ROBUSTDATA& r, const WINDATA* pvw);

// The line rate in force becomes lpm (the setting's stays in the settings).
void SwitchLineRate(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, unsigned lpm);
// The picture's pixel: kept for the row tracking and the repair of fades,
// shaded and written. A row that ends by it is repaired and tracked; `live`
// rows also take the slant's line end.
void PicturePixel(ROBUSTDATA& r, FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state,
                  double hz, bool live);
// The row tracking keeps a picture pixel's frequency, and takes a row that
// has ended.
void TrackRowPixel(ROBUSTDATA& r, int col, double hz);
void TrackedRowEnded(ROBUSTDATA& r, FAXDATA& x, WINDATA* pvw);
// A new picture's row tracking starts afresh, knowing what its line start
// rests on so far.
void StartRowTracking(ROBUSTDATA& r, LineStartFrom from);

// Grey level of a frequency with the calibration and polarity in force.
std::uint8_t RobustShade(const ROBUSTDATA& r, const FAXDATA& x, const WINDATA* pvw, double hz);
