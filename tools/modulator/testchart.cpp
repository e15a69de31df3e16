// The test chart: areas that show what a receiver does with grey levels,
// fine detail, round shapes, slopes and large black areas.
#include "modulator/canvas.h"

#include <algorithm>
#include <cmath>

namespace modulator {

using chart::Canvas;
using chart::kBlack;

GreyImage MakeTestChart(int width, int height)
{
    GreyImage g;
    if (width <= 0 || height <= 0)
        return g;
    Canvas c{g};
    const int b = c.framed(width, height);

    // Inner area, split into bands from the top.
    int x0 = 2 * b, x1 = width - 2 * b, w = std::max(1, x1 - x0);
    int y0 = 2 * b, h = std::max(1, height - 4 * b);
    auto band = [&](double f) { return y0 + static_cast<int>(f * h); };

    // Continuous grey ramp, black to white.
    for (int x = x0; x < x1; ++x)
        c.box(x, band(0.00), x + 1, band(0.09), static_cast<std::uint8_t>((x - x0) * 255 / std::max(1, w - 1)));
    // Sixteen grey steps.
    for (int s = 0; s < 16; ++s)
        c.box(x0 + s * w / 16, band(0.10), x0 + (s + 1) * w / 16, band(0.19), static_cast<std::uint8_t>(s * 17));

    // Fine vertical lines, 1 to 4 dots wide, 12 to 32 dots apart. Closer
    // repeats would alternate near 400 to 500 Hz at some line rate, or every
    // other repeat would: the stop tone to a receiver, ending the picture.
    static constexpr int kWidths[4] = {1, 2, 3, 4};
    static constexpr int kPeriods[4] = {12, 16, 24, 32};
    for (int q = 0; q < 4; ++q) {
        int period = kPeriods[q], qx0 = x0 + q * w / 4, qx1 = x0 + (q + 1) * w / 4 - b;
        for (int x = qx0; x < qx1; ++x)
            if ((x - qx0) % period < kWidths[q])
                c.box(x, band(0.20), x + 1, band(0.37), kBlack);
    }

    // Concentric rings on the left.
    int top = band(0.38), bottom = band(0.71), mid = (top + bottom) / 2;
    int radius = std::min((bottom - top) / 2, w / 6), ring = std::max(2, radius / 12);
    int cx = x0 + w / 6;
    for (int y = top; y < bottom; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            double d = std::hypot(x - cx, y - mid);
            if (d <= radius && static_cast<int>(d) / ring % 2 == 0)
                c.set(x, y, kBlack);
        }

    // A sine curve and two diagonals in the middle.
    int mx0 = x0 + w / 3, mx1 = x0 + 2 * w / 3, amp = (bottom - top) / 3;
    int thick = std::max(1, b / 2);
    for (int x = mx0; x < mx1; ++x) {
        double t = static_cast<double>(x - mx0) / std::max(1, mx1 - mx0);
        int ya = mid - static_cast<int>(amp * std::sin(6.283185307179586 * 2 * t));
        int yb = mid - static_cast<int>(amp * std::sin(6.283185307179586 * 2 * (t + 1.0 / std::max(1, mx1 - mx0))));
        c.box(x, std::min(ya, yb) - thick, x + thick, std::max(ya, yb) + thick, kBlack);
        c.box(x, top + static_cast<int>(t * (bottom - top)), x + thick,
              top + static_cast<int>(t * (bottom - top)) + thick, 96);
        c.box(x, bottom - static_cast<int>(t * (bottom - top)), x + thick,
              bottom - static_cast<int>(t * (bottom - top)) + thick, 96);
    }

    // A checkerboard on the right. Cells of 2 to 5 dots would alternate near
    // 450 Hz at some line rate: the stop tone to a receiver.
    int cell = std::max(6, (bottom - top) / 8);
    for (int y = top; y < bottom; ++y)
        for (int x = mx1 + b; x < x1; ++x)
            if (((x - mx1) / cell + (y - top) / cell) % 2 == 0)
                c.set(x, y, kBlack);

    // Blocks: one large, then bars of widths doubling from 1 pixel.
    int ky0 = band(0.73), ky1 = band(0.85);
    c.box(x0, ky0, x0 + w / 4, ky1, kBlack);
    int x = x0 + w / 4 + 4 * b;
    for (int bar = 1; x + bar < x1; bar *= 2) {
        c.box(x, ky0, x + bar, ky1, kBlack);
        x += 2 * bar + 2 * b;
    }

    // Horizontal gratings of 2, 4 and 8 rows, and a ramp from white down to black.
    int gy0 = band(0.87), gy1 = y0 + h;
    for (int q = 0; q < 3; ++q) {
        int period = 2 << q;
        for (int y = gy0; y < gy1; ++y)
            if ((y - gy0) % period < period / 2)
                c.box(x0 + q * w / 4, y, x0 + (q + 1) * w / 4 - b, y + 1, kBlack);
    }
    for (int y = gy0; y < gy1; ++y)
        c.box(x0 + 3 * w / 4, y, x1, y + 1,
              static_cast<std::uint8_t>(255 - (y - gy0) * 255 / std::max(1, gy1 - gy0 - 1)));
    return g;
}

GreyImage MakePatternChart(int width, int height)
{
    GreyImage g;
    if (width <= 0 || height <= 0)
        return g;
    Canvas c{g};
    const int b = c.framed(width, height);

    // Periods in dots at 1808 dots per line: 4, 6 and 8 dots alternate at
    // 450 Hz at 60, 90 and 120 lpm; 9 near 400 Hz, 12 near 300 Hz. Scaled to
    // the width, so half the dots give the same tones at IOC 288.
    static constexpr int kPeriods[4] = {4, 6, 8, 12};
    const double scale = width / 1808.0;
    int x0 = 2 * b, x1 = width - 2 * b, w = std::max(1, x1 - x0);
    int y0 = 2 * b, h = std::max(1, height - 4 * b);
    for (int band = 0; band < 3; ++band) {
        const int top = y0 + band * h / 3, bottom = y0 + (band + 1) * h / 3 - b;
        for (int q = 0; q < 4; ++q) {
            const int period = std::max(2, static_cast<int>(kPeriods[(q + band) % 4] * scale + 0.5));
            const int qx0 = x0 + q * w / 4, qx1 = x0 + (q + 1) * w / 4 - 2 * b;
            for (int y = top; y < bottom; ++y)
                for (int x = qx0; x < qx1; ++x) {
                    const int u = x - qx0, v = y - top;
                    bool black = false;
                    if (band == 0) // vertical grating
                        black = u % period < period / 2;
                    else if (band == 1) // checkerboard of half-period cells
                        black = (u / (period / 2) + v / (period / 2)) % 2 == 0;
                    else // hatching, one dot to the right every line
                        black = (u + v) % period < period / 2;
                    if (black)
                        c.set(x, y, kBlack);
                }
        }
    }
    return g;
}

} // namespace modulator
