// The SNR along a picture, for seeing fades: the noise of each eighth of a
// row from the median difference of neighbouring pixel frequencies (edges
// are too few to move a median), one figure for each band of kSnrBandRows
// rows. Cheap enough for every row: partial sorts of the row's differences.
#pragma once

#include <vector>

constexpr unsigned kSnrBandRows = 8;

struct ROWSNR {
    std::vector<float> diffs; // |frequency step| of the row in progress
    double lastHz = 0.0;
    bool haveLast = false;
    double bandVar = 0.0; // summed noise variances of the band's rows
    unsigned bandRows = 0;
};

// A new picture: nothing measured yet.
void StartRowSnr(ROWSNR& r);

// The frequency of the next pixel of the row.
void AddRowSnrPixel(ROWSNR& r, double hz);

// The row has ended; a full band appends its SNR in dB (in 3 kHz) to out.
// rate and samplesPerPixel turn pixel noise into SNR as the phasing does.
void EndRowSnr(ROWSNR& r, double rate, double samplesPerPixel, std::vector<double>& out);
