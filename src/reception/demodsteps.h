// Pieces of the pixel step shared by the demodulator's source files.
#pragma once

#include <cstdint>

#include "platform/messaging.h"
#include "records/faxdata.h"
#include "records/windata.h"

// Moves the state word from `from` to `to` unless the window thread has set
// another state meanwhile: a command always wins.
inline bool AdvanceState(FAXDATA& x, DemodState from, DemodState to)
{
    return x.flag.compare_exchange_strong(from, to, std::memory_order_relaxed);
}

// States 1 and 2: the start-tone window.
void StartToneWindow(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state);
// State 7 entry: restarts the stop-tone window and moves on to 8.
bool EnterStopWatch(FAXDATA& x);
// State 8: closes a stop-tone window when it is full; true when the stop
// tone ended the picture (the pixel is then not written).
// A recognised stop tone ends the picture in state 8: state 1, the end
// command, and an alignment still pending handed over. False when a command
// changed the state meanwhile.
bool EndPictureByStopTone(FAXDATA& x, WINDATA* pvw, platform::Poster& post);
bool StopToneWindow(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post);

// States 3 to 6: the phasing search; true when the picture has just started
// (the state is then 7).
bool PhasingStep(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state);

// The fraction of a sample per line that whole samples per line leave,
// carried from line to line: 1 when a line end owes a sample.
inline int LineRemainderStep(FAXDATA& x, unsigned linesPerMinute)
{
    if (x.intLineRemain <= 0)
        return 0;
    x.intLineRemainAdj += x.intLineRemain;
    if (x.intLineRemainAdj < static_cast<std::int32_t>(linesPerMinute))
        return 0;
    x.intLineRemainAdj -= static_cast<std::int32_t>(linesPerMinute);
    return 1;
}

// The pixel clock: samples of the next pixel, samppel for most and one more
// for remain pixels of every pels.
inline std::int32_t NextPixelSamples(FAXDATA& x, std::int32_t samppel, std::int32_t remain, std::int32_t pels)
{
    x.intScountAdj += remain;
    if (x.intScountAdj > pels) {
        x.intScountAdj -= pels;
        return samppel + 1;
    }
    return samppel;
}

// States 9 and the tail of 8: packs cShade into the line and ends the line.
void OutputPixel(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state);
