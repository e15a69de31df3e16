// The line demodulator. Samples go through the per-sample step, which finds
// every maximum and minimum of the waveform; the half-cycle step (ChkFreq)
// turns the spacing of two extrema into a frequency, a grey level and a
// black/white decision; the pixel step (SampleFreq) is the state machine that
// detects the start and stop tones, measures the phasing signal and writes
// picture lines into the main window's bitmap.
//
// It works on a FAXDATA and a SAVDATA (the globals px and ps, unless handed
// in) and on the main window's WINDATA handed in. Messages go through the Poster, so tests
// drive the demodulator synchronously. The caller holds ReceptionExclusion()
// around each buffer; nothing here locks, allocates or logs. Pictures are
// named from PictureClock() (picture/picturename.h), which tests can fix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/messaging.h"
#include "records/faxdata.h"
#include "records/windata.h"

// The one entry of samples into the demodulator: values as read from the
// card (8-bit 0..255, 16-bit signed), converted to double, on the globals px
// and ps. The front end in use (plain or robust) is chosen here.
void DemodulateSamples(const double* samples, std::size_t n, WINDATA* pvw, platform::Poster& post);
// The plain front end on the records handed in.
void DemodulateSamples(FAXDATA& x, const SAVDATA& s, const double* samples, std::size_t n, WINDATA* pvw,
                       platform::Poster& post);

// 8-bit unsigned samples.
void ProcessSamples8(const std::uint8_t* samples, std::size_t n, WINDATA* pvw, platform::Poster& post);
// 16-bit signed samples in host order.
void ProcessSamples16(const std::int16_t* samples, std::size_t n, WINDATA* pvw, platform::Poster& post);
// Raw bytes of an audio buffer: 8-bit unsigned, or 16-bit signed
// little-endian when bits is 16 (an odd last byte is ignored).
void ProcessSoundBytes(const std::uint8_t* bytes, std::size_t nbytes, unsigned bits, WINDATA* pvw,
                       platform::Poster& post);

// Half-cycle step: px->dSample is the sample after the extremum, dSample_1
// the extreme sample, dSample_2 the one before it.
void ChkFreq(WINDATA* pvw, platform::Poster& post);

// A picture begins (by phasing of either front end, or by hand): named from
// the picture clock and the settings' time difference; the window is told
// its name and that it started. The quality record is the caller's.
void BeginPicture(WINDATA* pvw, const SAVDATA& s, platform::Poster& post);

// Pixel step: the demodulator's state machine on px->flag.
void SampleFreq(WINDATA* pvw, platform::Poster& post);
