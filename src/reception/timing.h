// Pixel and line timing derived from the settings, and the reset of the
// reception record for a new picture.
#pragma once

#include "records/faxdata.h"
#include "records/savdata.h"
#include "records/windata.h"

// Derives usSampline, usSamppel, the drift correction and the pixel counters
// from the settings' rate, line rate, dots per line and skew.
void CalcSkewVars(WINDATA* pvw);

// First half: counters, tone limits, level and spectrum tables, grey mapping,
// state 9 and the sample centre. Runs before the picture bitmap is made.
void ResetReceptionFirstHalf(WINDATA* pvw);
// Second half: the two line buffers made anew for the window's line length.
void ResetReceptionSecondHalf(WINDATA* pvw);
// Frees the line buffers (shutdown).
void FreeLineBuffers();

// Bytes of one line as the demodulator packs it: (cBitCount * usLinepels) / 8 + 1.
std::size_t LineBufferBytes(const WINDATA* pvw);
