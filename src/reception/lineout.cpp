// Writing the picture: one grey level per pixel into the line buffer, and at
// each line end the row into the bitmap, the alignment and skew cuts, the line
// timing corrections and the end of a full picture.
#include <algorithm>
#include <cstring>

#include "reception/demodsteps.h"
#include "reception/timing.h"
#include "records/messages.h"

using platform::makeLong;

namespace {

std::size_t LineBytes(const FAXDATA& x, const WINDATA* pvw)
{
    return std::min(LineBufferBytes(pvw), x.cbLineBuffer);
}

void SaveCutLine(FAXDATA& x, const WINDATA* pvw)
{
    if (x.pszBuffer != nullptr && x.pszSaveBuffer != nullptr)
        std::memcpy(x.pszSaveBuffer, x.pszBuffer, LineBytes(x, pvw));
}

// The drift stored by the skew tool takes effect at row usSkewRcnt: the rows
// received so far are straightened by the window thread.
void ApplySkewChange(FAXDATA& x, WINDATA* pvw, platform::Poster& post)
{
    const std::int32_t rcnt = pvw->rcnt;
    const std::int32_t num = (pvw->usMaxlines - rcnt + 1) * pvw->ptlSkewPel.x;
    // A skew line without height gives no offset rather than a division by zero.
    const auto o = static_cast<std::int16_t>(pvw->ptlSkewPel.y != 0 ? num / pvw->ptlSkewPel.y : 0);
    const int e = o / static_cast<int>(pvw->usLinepels); // whole lines
    platform::MParam mp2;
    if (o < 0) {
        mp2 = makeLong(static_cast<std::uint16_t>(-e), 1);
        SaveCutLine(x, pvw);
        pvw->rcnt += 1;
    } else {
        mp2 = makeLong(static_cast<std::uint16_t>(e), 0);
        pvw->rcnt -= e;
    }
    post.post(pvw->hwndMain, WM_SKEW_PICTURE, makeLong(static_cast<std::uint16_t>(rcnt), static_cast<std::uint16_t>(o)),
              mp2);
    CalcSkewVars(pvw);
    pvw->usRealign.store(0, std::memory_order_relaxed);
}

// The line is cut at the requested column, which becomes the left edge.
void AlignmentCut(FAXDATA& x, WINDATA* pvw, platform::Poster& post, std::uint16_t realign)
{
    const std::int32_t rcnt = pvw->rcnt, ccnt = pvw->ccnt;
    platform::MParam mp2;
    if (realign < pvw->usFirstdot) {
        SaveCutLine(x, pvw);
        mp2 = makeLong(realign, 1);
        pvw->rcnt += 1;
    } else {
        mp2 = makeLong(realign, 0);
    }
    pvw->usRealign.store(0, std::memory_order_relaxed);
    post.post(pvw->hwndMain, WM_REALIGN_ROWS,
              makeLong(static_cast<std::uint16_t>(rcnt), static_cast<std::uint16_t>(ccnt)), mp2);
}

// Samples added to or taken from the first pixel of the next line.
int LineCorrection(FAXDATA& x, const SAVDATA& s)
{
    int adjust = 0;
    // The user's drift: lSkewx single samples every ptlSkew.y lines, one every
    // usSkew lines and one every usSkew + 1 when the accumulator overflows.
    if (x.usSkew != 0 && --x.intCcount <= 0) {
        x.intCcountAdj += x.usSkewRemain;
        if (x.intCcountAdj > x.lSkewx) {
            x.intCcountAdj -= x.lSkewx;
            x.intCcount = x.usSkew + 1;
        } else {
            x.intCcount = x.usSkew;
        }
        adjust += s.sAdjDirection;
    }
    // The fraction of a sample per line that usSampline cannot hold.
    adjust += LineRemainderStep(x, s.usLinesmin);
    return adjust;
}

void EndLine(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state,
             std::uint16_t realign)
{
    platform::Bitmap* hbm = pvw->hbm;
    if (hbm != nullptr && x.pszBuffer != nullptr && hbm->rowBytes() <= x.cbLineBuffer)
        hbm->setRow(pvw->rcnt, x.pszBuffer);

    if (pvw->ccnt == realign) {
        if (x.fChangeSkew) {
            // Until its row comes, every line is cut at the same column.
            if (x.usSkewRcnt == pvw->rcnt)
                ApplySkewChange(x, pvw, post);
        } else {
            AlignmentCut(x, pvw, post, realign);
        }
    }

    if (x.pszBuffer != nullptr)
        std::memset(x.pszBuffer, 0, LineBytes(x, pvw));
    pvw->ccnt = 0;
    x.intScount += LineCorrection(x, s);

    pvw->rcnt -= 1;
    if (pvw->rcnt <= 1 && AdvanceState(x, state, kStartSearchEntry)) {
        pvw->fPicyUnfolding.store(0);
        post.post(pvw->hwndMain, platform::WM_COMMAND, CMD_PICTURE_END, 0);
    }
}

} // namespace

void OutputPixel(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state)
{
    const unsigned bits = pvw->cBitCount;
    const auto b = static_cast<std::size_t>(bits) * static_cast<std::uint32_t>(pvw->ccnt);
    if (x.pszBuffer != nullptr && b / 8 < x.cbLineBuffer)
        x.pszBuffer[b / 8] ^= static_cast<std::uint8_t>(x.cShade << (8 - bits - b % 8));
    pvw->ccnt += 1;
    // usRealign 0 never cuts: the column is at least 1 here.
    const std::uint16_t realign = pvw->usRealign.load(std::memory_order_relaxed);
    if (pvw->ccnt >= pvw->usLinepels || pvw->ccnt == realign)
        EndLine(x, s, pvw, post, state, realign);
}
