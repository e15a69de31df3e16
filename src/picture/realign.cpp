// Moving the line start: the picture is rebuilt in the working rows above it
// (row k + H - 1 + a gets the stream of row k from column s on, its tail from
// the start of row k - 1, the next line received) and copied back.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "picture/packedrow.h"
#include "picture/transforms.h"

using platform::high16;
using platform::low16;

void ReallignTop(WINDATA* pvw, platform::MParam mp1, platform::MParam mp2, const std::uint8_t* savedLine)
{
    platform::Bitmap* bm = pvw->hbm;
    const int H = pvw->usMaxlines;
    const int y = low16(mp1);
    const int s = static_cast<std::int16_t>(low16(mp2));
    const int r = static_cast<std::int16_t>(high16(mp2)) != 0 ? 1 : 0;
    if (!bm || bm->empty() || y > H || 2 * H >= bm->height())
        return;
    const int W = bm->width();
    if (s < 0 || s >= W)
        return; // no such column
    const int bits = bm->bitCount();
    const int a = pvw->usFirstdot > s ? 1 : 0;
    const std::size_t rb = bm->rowBytes();
    std::vector<std::uint8_t> head, tail, line;
    try {
        head.resize(static_cast<std::size_t>(W));
        tail.resize(static_cast<std::size_t>(W));
        line.resize(static_cast<std::size_t>(W));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Source rows of the two copies: the head (columns s..W-1) and the tail
    // (columns 0..s-1; s and s + 1 fall off the right edge).
    const int headLo = y + 1 + r - a, headHi = H;
    const int tailLo = y + r, tailHi = H - a;
    // Downward, so that a source row is read before it is overwritten (with
    // y 0 the top picture row is also the lowest working row).
    int unpacked = -1; // the source row now in `tail`'s place as a whole row
    std::vector<std::uint8_t> rowK(static_cast<std::size_t>(W));
    for (int D = 2 * H; D >= H + y; --D) {
        std::fill(line.begin(), line.end(), 0);
        const int kHead = D - H + 1 - a;
        const int kTail = D - H - a;
        if (kHead >= headLo && kHead <= headHi) {
            if (unpacked != kHead)
                packed::Unpack(bm->row(kHead), W, bits, rowK.data());
            std::copy(rowK.begin() + s, rowK.end(), line.begin());
        }
        if (s > 0 && kTail >= tailLo && kTail <= tailHi) {
            packed::Unpack(bm->row(kTail), W, bits, rowK.data());
            unpacked = kTail; // the next row down starts with this one
            std::copy(rowK.begin(), rowK.begin() + s, line.begin() + (W - s));
        } else {
            unpacked = -1;
        }
        std::memset(bm->row(D), 0, rb);
        packed::Pack(line.data(), W, bits, bm->row(D));
    }
    if (r == 1 && savedLine) {
        // The line in progress: whole into row H + y, its start as the tail of
        // the row above.
        packed::Unpack(savedLine, W, bits, rowK.data());
        std::memset(bm->row(H + y), 0, rb);
        packed::Pack(rowK.data(), W, bits, bm->row(H + y));
        if (s > 0 && H + y + 1 <= 2 * H) {
            packed::Unpack(bm->row(H + y + 1), W, bits, line.data());
            std::copy(rowK.begin(), rowK.begin() + s, line.begin() + (W - s));
            packed::Pack(line.data(), W, bits, bm->row(H + y + 1));
        }
    }
    for (int D = H + y + r; D <= 2 * H; ++D)
        std::memmove(bm->row(D - H), bm->row(D), rb);

    int first = pvw->usFirstdot + s + 1;
    if (first >= W)
        first -= W;
    pvw->usFirstdot = static_cast<std::uint16_t>(first);
}
