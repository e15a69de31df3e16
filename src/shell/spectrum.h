// The "Spectrum" window: a small framed child of the main window's client
// that shows the half-cycle histogram of the last refresh, the input level
// and the centre frequency dividing black from white, which + and - move.
// It lives on the window thread; its painting and its centre moves take the
// reception exclusion, so they never overlap the handling of an audio buffer.
#pragma once

#include <QPainter>
#include <cstdint>

#include "platform/types.h"
#include "records/faxdata.h"
#include "records/windata.h"

// Command 275: shows the window when hidden, hides it when shown.
void ShowSpectrum(WINDATA* pvw);

// Asks for a repaint; callable from any thread.
void InvalidateSpectrum();

// The spectrum client's window procedure: WM_CREATE, WM_CHAR,
// WM_CENTRE_STEP, WM_CLOSE, WM_QUIT (ends the window), WM_DESTROY.
platform::MResult InformationClient(platform::Hwnd hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam mp2);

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

// Frame size of the window, in pixels.
constexpr int kSpectrumWidth = 125;
constexpr int kSpectrumHeight = 245;
