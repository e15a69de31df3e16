// The bitmap information of a picture: the 64-byte information header's
// fields and the grey colour table, as written to and read from bitmap files.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb2 {
    std::uint8_t bBlue = 0;
    std::uint8_t bGreen = 0;
    std::uint8_t bRed = 0;
    std::uint8_t fcOptions = 0;
};

struct BmpInfo {
    std::uint32_t cbFix = 64;
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint16_t cPlanes = 1;
    std::uint16_t cBitCount = 1;
    std::uint32_t ulCompression = 0;
    std::uint32_t cbImage = 0;
    std::uint32_t cclrUsed = 0;
    std::vector<Rgb2> argbColor; // cclrUsed entries
};

// Grey ramp entry i of n: 255 - (i * 255) / (n - 1); index 0 is white.
inline std::uint8_t GreyLevel(unsigned i, unsigned n)
{
    return static_cast<std::uint8_t>(n < 2 ? 255 : 255 - (i * 255u) / (n - 1));
}

// Bitmap information for a picture of width x height at usColour greys.
inline BmpInfo MakeGreyInfo(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount, unsigned usColour)
{
    BmpInfo info;
    info.cx = width;
    info.cy = height;
    info.cBitCount = bitCount;
    info.cclrUsed = usColour;
    info.argbColor.resize(usColour);
    for (unsigned i = 0; i < usColour; ++i) {
        const std::uint8_t g = GreyLevel(i, usColour);
        info.argbColor[i] = Rgb2{g, g, g, 0};
    }
    return info;
}
