// The detail chart: what real charts carry in their isobars and lettering,
// at the finest the line holds. Gratings of 1 and 2 dots across and down,
// thin straight, slanted and round lines, and text of 5 x 7 dots at one
// and two dots a stroke. Made for 120 lines per minute: a 1-dot grating
// alternates at the dot rate's half (1808 Hz at 1808 dots), a 2-dot one at a
// quarter; at 60 lpm the 2-dot one would alternate at the stop tone's 450 Hz.
#include "modulator/canvas.h"

#include <cmath>
#include <cstring>

namespace modulator {

namespace {

using chart::Canvas;
using chart::kBlack;

// Rows of 5 dots, the high bit on the left.
struct Glyph {
    char c;
    std::uint8_t rows[7];
};

constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
};

const Glyph* Find(char c)
{
    for (const Glyph& g : kFont)
        if (g.c == c)
            return &g;
    return nullptr; // a space
}

// Text from (x, y), each dot of the font `dot` dots square, up to x1.
void Text(Canvas& c, int x, int y, int x1, int dot, const char* text)
{
    for (const char* p = text; *p != '\0' && x + 5 * dot <= x1; ++p, x += 6 * dot) {
        const Glyph* g = Find(*p);
        if (g == nullptr)
            continue;
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if ((g->rows[r] >> (4 - k)) & 1)
                    c.box(x + k * dot, y + r * dot, x + (k + 1) * dot, y + (r + 1) * dot, kBlack);
    }
}

} // namespace

GreyImage MakeDetailChart(int width, int height)
{
    GreyImage g;
    if (width <= 0 || height <= 0)
        return g;
    Canvas c{g};
    const int b = c.framed(width, height);
    const int x0 = 2 * b, x1 = width - 2 * b, w = std::max(1, x1 - x0);
    const int y0 = 2 * b, h = std::max(1, height - 4 * b);
    auto band = [&](double f) { return y0 + static_cast<int>(f * h); };
    auto quarter = [&](int q) { return x0 + q * w / 4; };

    // Gratings across: 1 dot black, 1 white; then 2 and 2.
    for (int q = 0; q < 2; ++q)
        for (int x = quarter(2 * q); x < quarter(2 * q + 2) - b; ++x)
            if ((x - x0) % (2 << q) < (1 << q))
                c.box(x, band(0.0), x + 1, band(0.14), kBlack);

    // Gratings down: rows of 1 and of 2.
    for (int q = 0; q < 2; ++q)
        for (int y = band(0.16); y < band(0.28); ++y)
            if ((y - band(0.16)) % (2 << q) < (1 << q))
                c.box(quarter(2 * q), y, quarter(2 * q + 2) - b, y + 1, kBlack);

    // Thin lines: upright ones of 1 and 2 dots, 24 dots apart; level ones
    // of 1 and 2 rows, 8 rows apart; slanted ones of 1 dot; rings of 1 dot.
    const int top = band(0.30), bottom = band(0.58);
    for (int q = 0; q < 2; ++q)
        for (int x = quarter(q); x < quarter(q + 1) - b; x += 24)
            c.box(x, top, x + 1 + q, bottom, kBlack);
    for (int y = top, k = 0; y < bottom; y += 8, ++k)
        c.box(quarter(2), y, quarter(3) - b, y + 1 + k % 2, kBlack);
    for (int y = top; y < bottom; ++y)
        for (int x = quarter(3) + (y - top) / 3 % 20; x < x1; x += 20)
            c.set(x, y, kBlack);
    const int cy = (top + bottom) / 2, cx = quarter(3) + w / 8;
    for (int radius = 6; radius < (bottom - top) / 2 && radius < w / 8; radius += 9)
        for (int a = 0; a < 8 * radius; ++a) {
            const double t = 6.283185307179586 * a / (8 * radius);
            c.box(cx + static_cast<int>(std::lround(radius * std::cos(t))),
                  cy + static_cast<int>(std::lround(radius * std::sin(t))),
                  cx + static_cast<int>(std::lround(radius * std::cos(t))) + 1,
                  cy + static_cast<int>(std::lround(radius * std::sin(t))) + 1, kBlack);
        }

    // Text: lines of 1-dot strokes, then 2-dot ones, as the chart's labels.
    static const char* const kLines[] = {
        "SURFACE ANALYSIS 1200 UTC 16 DEC - LOW 984 HPA MOVING NE 25 KT - HIGH 1032",
        "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ 1000/1004/1008/1012/1016/1020 HPA",
        "GALE WARNING - WIND SW 8 TO 9 - SEA STATE ROUGH - VISIBILITY MODERATE",
    };
    int y = band(0.61);
    for (int dot = 1; dot <= 2; ++dot)
        for (const char* line : kLines) {
            if (y + 7 * dot > band(1.0))
                break;
            Text(c, x0 + b, y, x1 - b, dot, line);
            y += 10 * dot;
        }
    return g;
}

} // namespace modulator
