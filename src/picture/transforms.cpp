#include "picture/transforms.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "picture/packedrow.h"

namespace {

// The picture rows of a window, or false when it has none to work on.
bool PictureRows(const WINDATA* pvw, int& y0, int& H)
{
    const platform::Bitmap* bm = pvw->hbm;
    y0 = pvw->rcnt;
    H = pvw->usMaxlines;
    return bm && !bm->empty() && y0 >= 0 && y0 <= H && H < bm->height();
}

// Source rows are turned in strips of this many; a strip's unpacked rows stay
// in the cache while its columns are gathered, and 64 pixels of any depth
// fill whole bytes of the new rows.
constexpr int kStrip = 64;

} // namespace

void RotatePicture180(WINDATA* pvw)
{
    int y0 = 0, H = 0;
    if (!PictureRows(pvw, y0, H))
        return;
    platform::Bitmap& bm = *pvw->hbm;
    const int W = bm.width();
    const int bits = bm.bitCount();
    const std::size_t rb = bm.rowBytes();
    std::vector<std::uint8_t> a(rb), b(rb);
    // Swap row y with its mirror row, each reversed left to right.
    for (int y = y0, m = H; y <= m; ++y, --m) {
        packed::Reverse(bm.row(y), W, bits, rb, a.data());
        if (y != m) {
            packed::Reverse(bm.row(m), W, bits, rb, b.data());
            bm.setRow(y, b.data());
        }
        bm.setRow(m, a.data());
    }
    const PointL base = pvw->aptlSBase;
    const PointL max = pvw->aptlSMax;
    pvw->aptlSBase = PointL{W - 1 - max.x, H + y0 - max.y};
    pvw->aptlSMax = PointL{W - 1 - base.x, H + y0 - base.y};
    pvw->aptlSClient =
        PointL{W - pvw->aptlSClient.x - pvw->aptlCSize.x, H + y0 + 1 - pvw->aptlSClient.y - pvw->aptlCSize.y};
}

void Rotate90Degrees(WINDATA* pvw)
{
    int y0 = 0, H = 0;
    if (!PictureRows(pvw, y0, H))
        return;
    const platform::Bitmap& old = *pvw->hbm;
    const int W = old.width();
    const int bits = old.bitCount();
    const int h = H - y0 + 1;
    std::unique_ptr<platform::Bitmap> turned;
    std::vector<std::uint8_t> strip, column(kStrip);
    try {
        turned = std::make_unique<platform::Bitmap>(h, 2 * W + 1, bits);
        strip.resize(static_cast<std::size_t>(kStrip) * static_cast<std::size_t>(W));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Old row j (0 = bottom of the picture) becomes new column j; old column x
    // new row W - x (row 1 is the new bottom).
    for (int j0 = 0; j0 < h; j0 += kStrip) {
        const int n = std::min(kStrip, h - j0);
        for (int k = 0; k < n; ++k)
            packed::Unpack(old.row(y0 + j0 + k), W, bits, strip.data() + static_cast<std::size_t>(k) * W);
        const std::size_t at = static_cast<std::size_t>(j0) * bits / 8;
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* src = strip.data() + x;
            for (int k = 0; k < n; ++k)
                column[static_cast<std::size_t>(k)] = src[static_cast<std::size_t>(k) * W];
            packed::Pack(column.data(), n, bits, turned->row(W - x) + at);
        }
    }

    const int shift = y0 - 1;
    const PointL base{pvw->aptlSBase.x, pvw->aptlSBase.y - shift};
    const PointL max{pvw->aptlSMax.x, pvw->aptlSMax.y - shift};
    pvw->aptlSBase = PointL{std::max(base.y - 1, 0), W - max.x};
    pvw->aptlSMax = PointL{max.y - 1, W - base.x};
    pvw->aptlSClient = pvw->aptlSBase;
    pvw->usLinepels = static_cast<std::uint16_t>(h);
    pvw->usMaxlines = static_cast<std::uint16_t>(W);
    pvw->rcnt = 1;
    delete pvw->hbm;
    pvw->hbm = turned.release();
}

void NegatePicture(WINDATA* pvw)
{
    int y0 = 0, H = 0;
    if (!PictureRows(pvw, y0, H))
        return;
    platform::Bitmap& bm = *pvw->hbm;
    const int bits = bm.bitCount();
    const unsigned levels = 1u << bits;
    const unsigned n = pvw->usColour >= 2 && pvw->usColour <= levels ? pvw->usColour : levels;
    // Each byte holds 8 / bits pixels; v becomes n - 1 - v in all of them.
    // A value past the grey ramp, which no picture holds, becomes white.
    std::array<std::uint8_t, 256> table{};
    const unsigned mask = levels - 1;
    for (unsigned v = 0; v < 256; ++v) {
        unsigned out = 0;
        for (int k = 8 - bits; k >= 0; k -= bits) {
            const unsigned p = (v >> k) & mask;
            out |= (p < n ? n - 1 - p : 0u) << k;
        }
        table[v] = static_cast<std::uint8_t>(out);
    }
    const std::size_t used = packed::BytesFor(bm.width(), bits);
    const unsigned spare = static_cast<unsigned>(used * 8 - static_cast<std::size_t>(bm.width()) * bits);
    const auto keep = static_cast<std::uint8_t>(0xFFu << spare);
    for (int y = y0; y <= H; ++y) {
        std::uint8_t* r = bm.row(y);
        for (std::size_t i = 0; i < used; ++i)
            r[i] = table[r[i]];
        if (used != 0)
            r[used - 1] &= keep; // the bits after the last pixel stay clear
    }
}
