// A receiver without a window: a recording goes through the demodulator's
// one entry (as --input feeds it), and the window's side of the start
// handshake is played here: New on a start tone, then the phasing search.
// Shared by the reception tests and the fidelity benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "correlation.h"
#include "records/quality.h"
#include "reception/frontend.h"

struct OfflineSetup {
    unsigned rate = 22050, bits = 16, lpm = 120, pels = 1808, ioc = 576, colours = 64;
    FrontEnd frontEnd = FrontEnd::kRobust;
    bool autoSlant = true;
    bool startNow = false; // the picture started by hand at the first sample, not on sync
};

struct OfflineResult {
    int startTones = 0;    // start tones answered
    int pictureStarts = 0; // pictures begun by phasing
    int pictureEnds = 0;   // pictures ended by the demodulator (stop tone or last row)
    int rows = 0;          // rows of the first picture
    unsigned pels = 0;     // its dots per line
    unsigned lpm = 0;      // its line rate
    bool lineRateDetected = false;
    Plane picture; // its rows, top first, brightness 0 black .. colours-1 white
    PICTUREQUALITY quality;
};

// Receives the first picture of a recording (sample bytes as the card gives
// them), in Start on sync or from the first sample (Start now).
OfflineResult ReceiveOffline(const std::vector<std::uint8_t>& bytes, const OfflineSetup& setup);

// The picture's match with the chart sent, after the best shift, and its
// slant in dots per 100 lines (the chart resampled to the picture's width).
// dx: where the chart's line start lies in the picture, in dots either way.
struct Fidelity {
    double ncc = 0.0, slant = 0.0;
    int dx = 0;
};
Fidelity Score(const OfflineResult& got, const Plane& chart);
