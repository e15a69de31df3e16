// The "Spectrum" window: a small framed child of the main window's client
// that shows the half-cycle histogram of the last refresh, the input level
// and the centre frequency dividing black from white, which + and - move.
// It lives on the window thread; its painting and its centre moves take the
// reception exclusion, so they never overlap the handling of an audio buffer.
#pragma once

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

// Frame size of the window, in pixels.
constexpr int kSpectrumWidth = 125;
constexpr int kSpectrumHeight = 245;
