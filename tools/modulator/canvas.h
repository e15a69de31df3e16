// The charts' white canvas inside a black border, and boxes drawn on it.
#pragma once

#include <algorithm>

#include "modulator/wefax.h"

namespace modulator {

namespace chart {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kWhite = 255;

struct Canvas {
    GreyImage& g;
    void set(int x, int y, std::uint8_t v)
    {
        if (x >= 0 && x < g.width && y >= 0 && y < g.height)
            g.pixels[static_cast<std::size_t>(y) * g.width + x] = v;
    }
    void box(int x0, int y0, int x1, int y1, std::uint8_t v)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, g.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, g.width); ++x)
                g.pixels[static_cast<std::size_t>(y) * g.width + x] = v;
    }
    // A white picture of the size inside a black border; returns the
    // border's thickness.
    int framed(int width, int height)
    {
        g.width = width;
        g.height = height;
        g.pixels.assign(static_cast<std::size_t>(width) * height, kWhite);
        const int b = std::max(2, width / 200);
        box(0, 0, width, b, kBlack);
        box(0, height - b, width, height, kBlack);
        box(0, 0, b, height, kBlack);
        box(width - b, 0, width, height, kBlack);
        return b;
    }
};

} // namespace chart

} // namespace modulator
