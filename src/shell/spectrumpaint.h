// What the spectrum window paints, and its centre moves.
#pragma once

#include <QPainter>
#include <cstdint>

#include "records/faxdata.h"
#include "records/windata.h"

// What one painting shows, copied from the reception record at once.
struct SpectrumSnapshot {
    std::int32_t bins[kBins] = {};
    double dAvgSamp2 = 0.0;
    double dHalfAmp = 1.0;
    int sCentreFreq = 0;
};
SpectrumSnapshot TakeSpectrumSnapshot();

// Paints the client (width x height pixels): bars on row n + 1 for bin n,
// the level box, the marks and the centre line on row sCentreFreq + 1, rows
// counted from the bottom.
void PaintSpectrum(QPainter& p, int width, int height, const SpectrumSnapshot& s);

// Moves the centre by d steps of 20 Hz within the histogram's bins; the
// demodulator's grey mapping follows (dSubtr, from the window's grey count).
void MoveCentre(const WINDATA* pvw, int d);
