// Straightening a slanted picture: the rows of a region, read as one raster
// stream from the top-left pixel, are resampled a little slower or faster
// than they are written back, so the content shears by sAdj pixels over the
// region's height.
#include <cstdlib>
#include <new>
#include <vector>

#include "picture/packedrow.h"
#include "picture/transforms.h"

using platform::high16;
using platform::low16;

void SkewPicture(WINDATA* pvw, platform::MParam mp1, platform::MParam mp2, const std::uint8_t* savedLine)
{
    platform::Bitmap* bm = pvw->hbm;
    const int H = pvw->usMaxlines;
    const int r0 = low16(mp1);
    const int s = static_cast<std::int16_t>(high16(mp1));
    // Whole rows of growth, counted without their sign: one sender encodes a
    // negative count in two's complement.
    const int e = std::abs(static_cast<int>(static_cast<std::int16_t>(low16(mp2))));
    const bool fSaveBuf = high16(mp2) != 0;
    if (!bm || bm->empty() || r0 > H || H >= bm->height() || s == 0)
        return;
    const int W = bm->width();
    const int bits = bm->bitCount();
    const int m = H - r0 + 1;
    const long long N = static_cast<long long>(W) * m;
    if (std::llabs(s) >= N)
        return; // no stream left to read

    // Output rows: s < 0 fills rows r0 + 1..H below e blank rows; s >= 0
    // fills rows r0 - e..H (not below row 0) from the top.
    const int outBottom = s < 0 ? r0 + 1 : std::max(r0 - e, 0);
    const int fillTop = s < 0 ? H - e : H;
    const int outRows = H - outBottom + 1;
    if (outRows <= 0)
        return;
    std::vector<std::uint8_t> src, out;
    try {
        src.resize(static_cast<std::size_t>(N));
        out.assign(static_cast<std::size_t>(outRows) * W, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Stream order: the top row (the first received) first.
    for (int k = 0; k < m; ++k) {
        const int y = H - k;
        const std::uint8_t* row = (fSaveBuf && savedLine && y == r0) ? savedLine : bm->row(y);
        packed::Unpack(row, W, bits, src.data() + static_cast<std::size_t>(k) * W);
    }

    // Step sizes from (N - s) / N: q whole pixels per output pixel and an
    // accumulator that adds one more each time it passes N.
    const long long q = (N - s) / N;
    const long long d = (N - s) % N;
    long long a = s >= 0 ? d : 0;
    const long long first = static_cast<long long>(H - fillTop) * W;
    const long long count = static_cast<long long>(fillTop - outBottom + 1) * W;
    std::uint8_t* o = out.data() + first;
    long long i = 0;
    for (long long k = 0; k < count && i < N; ++k) {
        o[k] = src[static_cast<std::size_t>(i)];
        a += d;
        if (a > N) {
            a -= N;
            i += q + 1;
        } else {
            i += q;
        }
    }
    for (int k = 0; k < outRows; ++k)
        packed::Pack(out.data() + static_cast<std::size_t>(k) * W, W, bits, bm->row(H - k));
}
