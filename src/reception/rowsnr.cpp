#include "reception/rowsnr.h"

#include <algorithm>
#include <cmath>

namespace {

// The median |difference| of Gaussian noise of variance v is 0.6745 sqrt(2 v).
constexpr double kMadToSigma = 1.0 / (0.67449 * 1.41421356);
// Parts of a row measured apart.
constexpr std::size_t kSnrSegments = 8;

} // namespace

void StartRowSnr(ROWSNR& r)
{
    r.diffs.clear();
    r.haveLast = false;
    r.bandVar = 0.0;
    r.bandRows = 0;
}

void AddRowSnrPixel(ROWSNR& r, double hz)
{
    if (r.haveLast)
        r.diffs.push_back(static_cast<float>(std::abs(hz - r.lastHz)));
    r.lastHz = hz;
    r.haveLast = true;
}

void EndRowSnr(ROWSNR& r, double rate, double samplesPerPixel, std::vector<double>& out)
{
    r.haveLast = false;
    const std::size_t n = r.diffs.size();
    if (n < 8 * kSnrSegments) {
        r.diffs.clear();
        return;
    }
    // The row's noise: the mean of its segments' (a fade over part of the
    // row shows), each from its median (edges do not).
    double var = 0.0;
    for (std::size_t k = 0; k < kSnrSegments; ++k) {
        const auto begin = r.diffs.begin() + static_cast<std::ptrdiff_t>(n * k / kSnrSegments);
        const auto end = r.diffs.begin() + static_cast<std::ptrdiff_t>(n * (k + 1) / kSnrSegments);
        const auto mid = begin + (end - begin) / 2;
        std::nth_element(begin, mid, end);
        const double sigma = *mid * kMadToSigma;
        var += sigma * sigma / kSnrSegments;
    }
    r.diffs.clear();
    r.bandVar += var;
    if (++r.bandRows < kSnrBandRows)
        return;
    var = r.bandVar / r.bandRows;
    r.bandVar = 0.0;
    r.bandRows = 0;
    const double hzPerRad = rate / 6.283185307179586;
    // Pixel frequency noise to SNR in 3 kHz, as the phasing estimate has it.
    double db = 60.0;
    if (var > 0.0)
        db = 10.0 * std::log10(hzPerRad * hzPerRad / (var * samplesPerPixel * samplesPerPixel) * 1800.0 / 3000.0);
    out.push_back(std::clamp(db, -20.0, 60.0));
}
