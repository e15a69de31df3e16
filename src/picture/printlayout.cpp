#include "picture/printlayout.h"

#include <algorithm>

PrintPlacement PlacePicture(int cx, int cy, double dx, double dy, int px, int py, double qx, double qy)
{
    PrintPlacement p;
    if (px <= 0 || py <= 0 || dx <= 0 || dy <= 0 || qx <= 0 || qy <= 0)
        return p;
    // Millimetres, kept fractional: a crop a few dots wide has a size.
    const double mCx = std::max(cx, 1) * 1000.0 / dx, mCy = std::max(cy, 1) * 1000.0 / dy;
    const double mPx = px * 1000.0 / qx, mPy = py * 1000.0 / qy;
    if (mCx / mPx > mCy / mPy) {
        p.width = px;
        p.height = std::clamp(static_cast<int>(mCy * mPx * qy / (1000.0 * mCx)), 1, py);
    } else {
        p.height = py;
        p.width = std::clamp(static_cast<int>(qx / (1000.0 * mCy) * (mCx * mPy)), 1, px);
    }
    return p;
}
