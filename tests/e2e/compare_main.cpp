// korvanel-compare CHART.pgm PICTURE.BMP [MIN_NCC]: how well a received
// picture matches the chart it was sent from. Prints the correlation and the
// shift; exit 0 when the correlation reaches MIN_NCC (default 0.88), 1 when
// not, 2 when a file cannot be read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "correlation.h"
#include "modulator/wefax.h"
#include "picture/bmpformat.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvanel-compare CHART.pgm PICTURE.BMP [MIN_NCC]\n");
        return 2;
    }
    const double minNcc = argc > 3 ? std::atof(argv[3]) : 0.88;
    modulator::GreyImage chart;
    std::string error;
    if (!modulator::ReadPgm(argv[1], chart, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedBmp bmp;
    const BmpFault fault = DecodeBmpFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), bmp);
    if (fault.caption != 0) {
        std::fprintf(stderr, "%s: not a readable bitmap (%u/%u)\n", argv[2], fault.caption, fault.text);
        return 2;
    }
    // The picture sits in rows 1..cy of the decoded bitmap, top row at cy.
    const int w = static_cast<int>(bmp.info.cx), h = static_cast<int>(bmp.info.cy);
    if (w != chart.width) {
        std::fprintf(stderr, "widths differ: chart %d, picture %d\n", chart.width, w);
        return 1;
    }
    Plane received{w, h, std::vector<float>(static_cast<std::size_t>(w) * h)};
    const unsigned n = bmp.usColour;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            received.v[static_cast<std::size_t>(y) * w + x] =
                255.0f - static_cast<float>(bmp.bitmap.pixel(x, h - y)) * 255.0f / static_cast<float>(n - 1);
    Plane reference{chart.width, chart.height, std::vector<float>(chart.pixels.begin(), chart.pixels.end())};
    const int maxDy = std::max(0, h - chart.height);
    const Match m = BestShiftCorrelation(reference, received, std::min(maxDy, 200));
    std::printf("correlation %.4f at dx %d dy %d (%d x %d, %u greys)\n", m.ncc, m.dx, m.dy, w, h, n);
    return m.ncc >= minNcc ? 0 : 1;
}
