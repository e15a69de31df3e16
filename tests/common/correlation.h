// Comparing a received picture with the chart it was sent from: normalised
// cross-correlation after the best vertical and (circular) horizontal shift.
#pragma once

#include <vector>

struct Plane {
    int width = 0, height = 0;
    std::vector<float> v; // row 0 = top, brightness
};

struct Match {
    double ncc = -1.0;
    int dx = 0; // received column = chart column + dx (mod width)
    int dy = 0; // received row = chart row + dy
};

// Searches dy in [0, maxDy] and every circular dx (widths must be equal).
Match BestShiftCorrelation(const Plane& chart, const Plane& received, int maxDy);

// Horizontal drift over the rows: the slope, in pixels per 100 rows, of the
// best circular shift between chart and received rows taken in bands.
double SlantPer100Rows(const Plane& chart, const Plane& received, int dy);
