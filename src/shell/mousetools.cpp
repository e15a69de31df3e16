// Switching the mouse tools, the pointer's movements and the clicks that
// place the crop corners, draw the skew line and choose the alignment column.
#include "shell/mousetools.h"

#include <cstdlib>
#include <limits>

#include "platform/messaging.h"
#include "platform/window.h"
#include "records/globals.h"
#include "records/messages.h"
#include "shell/pictureops.h"
#include "shell/commands.h"

using namespace platform;

namespace {

bool Scaled(const WINDATA* pvw)
{
    return pvw->fFit_Win && pvw->fFit_Control;
}

PointL PointerAt(MParam mp1)
{
    return PointL{static_cast<std::int16_t>(low16(mp1)), static_cast<std::int16_t>(high16(mp1))};
}

void Capture(WINDATA* pvw, bool on)
{
    Frame* f = frameOf(pvw->hwndMain);
    if (!f)
        return;
    if (on && f->client()->isVisible())
        f->client()->grabMouse();
    else if (!on && QWidget::mouseGrabber() == f->client())
        f->client()->releaseMouse();
}

// Switching one tool on switches any other one off.
void OthersOff(WINDATA* pvw, std::uint32_t keep)
{
    if (keep != CMD_CROP && (pvw->fCropPos || pvw->fCropDraw))
        ToggleCrop(pvw);
    if (keep != CMD_SKEW && (pvw->fSkewPos || pvw->fSkewLine))
        ToggleSkew(pvw);
    if (keep != CMD_ALIGN && pvw->fAlign)
        ToggleAlign(pvw);
}

void CheckAlign(WINDATA* pvw, bool on)
{
    if (Frame* f = frameOf(pvw->hwndMain))
        f->menu().check(CMD_ALIGN, on);
}

// The alignment click: the column under the pointer becomes the left edge.
void AlignAt(WINDATA* pvw, PointL p)
{
    SetPointerKind(pvw, PointerKind::Default);
    pvw->fAlign = 0;
    CheckAlign(pvw, false);
    const int x = static_cast<std::uint16_t>(p.x);
    const int cx = pvw->aptlCSize.x > 0 ? pvw->aptlCSize.x : 1;
    const auto column = static_cast<std::int16_t>(
        Scaled(pvw) ? (pvw->aptlSMax.x - pvw->aptlSBase.x + 1) * x / cx + pvw->aptlSBase.x : x + pvw->aptlSClient.x);
    if (column < 0 || column >= pvw->usLinepels)
        return; // beyond the picture's columns
    if (pvw->hwndProcess) {
        post(pvw->hwndProcess, WM_ALIGN_COLUMN, static_cast<std::uint16_t>(column));
        return;
    }
    OnRealignRows(pvw, makeLong(static_cast<std::uint16_t>(pvw->rcnt), 0), static_cast<std::uint16_t>(column));
    pvw->ccnt += column + 1;
    if (pvw->ccnt >= pvw->usLinepels)
        pvw->ccnt -= pvw->usLinepels;
}

// The drawn slant of a received picture becomes the stored drift correction;
// the sound-processing thread straightens the picture.
void SkewReceived(WINDATA* pvw)
{
    pvw->ptlSkewPel.x = pvw->ptlSkewPel.x * 1000 / pvw->ptlSkewPel.y;
    pvw->ptlSkewPel.y = 1000;
    const std::int32_t t = static_cast<std::int32_t>(px->usSampline) * pvw->ptlSkewPel.x /
                           static_cast<std::int32_t>(ps->usLinepels ? ps->usLinepels : 1);
    ps->ptlSkew.y = 1000;
    ps->ptlSkew.x = t - ps->sAdjDirection * ps->ptlSkew.x;
    if (ps->ptlSkew.x < 0) {
        ps->sAdjDirection = 1;
        ps->ptlSkew.x = -ps->ptlSkew.x;
    } else {
        ps->sAdjDirection = -1;
    }
    post(pvw->hwndProcess, WM_SKEW_CHANGED);
}

// The second point of the skew line: the slant straightens the picture.
void SkewLineDrawn(WINDATA* pvw)
{
    PointL start = pvw->ptlCropStart, end = pvw->ptlOld;
    if (Scaled(pvw)) {
        const int cx = pvw->aptlCSize.x > 0 ? pvw->aptlCSize.x : 1;
        const int cy = pvw->aptlCSize.y > 0 ? pvw->aptlCSize.y : 1;
        const int w = pvw->aptlSMax.x - pvw->aptlSBase.x + 1, h = pvw->aptlSMax.y - pvw->aptlSBase.y + 1;
        start = PointL{w * start.x / cx, h * start.y / cy};
        end = PointL{w * end.x / cx, h * end.y / cy};
    }
    pvw->ptlSkewPel = PointL{start.x - end.x, start.y - end.y};
    const PointL d = pvw->ptlSkewPel;
    if (d.x != 0 && d.y != 0) {
        // The shift over the picture's rows; a line so flat that the picture
        // would shift by a whole line or more is no vertical and is refused.
        const long long shift = static_cast<long long>(pvw->usMaxlines - pvw->rcnt + 1) * d.x / d.y;
        const bool fits =
            shift >= std::numeric_limits<std::int16_t>::min() && shift <= std::numeric_limits<std::int16_t>::max();
        if (fits && std::llabs(shift) < pvw->usLinepels) {
            if (pvw->fPicyStarted) {
                SkewReceived(pvw);
            } else {
                const auto s = static_cast<std::int16_t>(shift);
                post(pvw->hwndMain, WM_SKEW_PICTURE,
                     makeLong(static_cast<std::uint16_t>(pvw->rcnt), static_cast<std::uint16_t>(s)),
                     makeLong(static_cast<std::uint16_t>(std::abs(s / static_cast<int>(pvw->usLinepels))), 0));
            }
        }
    }
    ToggleSkew(pvw);
}

} // namespace

void ToggleCrop(WINDATA* pvw)
{
    if (pvw->fCropPos || pvw->fCropDraw) {
        pvw->pointerCurrent = PointerKind::Default;
        Capture(pvw, false);
        StopCropTimer(pvw);
        if (pvw->ptlOld.x != DUMMYPOINTER.x) {
            if (pvw->fCropPos)
                CropXorLines(pvw->hwndMain, pvw->ptlOld, DUMMYPOINTER, pvw->aptlCSize);
            else
                CropXorBox(pvw->hwndMain, pvw->ptlCropStart, pvw->ptlOld, DUMMYPOINTER, pvw->aptlCSize);
        }
        pvw->fCropPos = pvw->fCropDraw = 0;
    } else {
        OthersOff(pvw, CMD_CROP);
        pvw->fCropPos = 1;
        pvw->ptlOld.x = DUMMYPOINTER.x;
        pvw->pointerCurrent = PointerKind::Move;
        Capture(pvw, true);
    }
    SetPointerKind(pvw, pvw->pointerCurrent);
}

void ToggleSkew(WINDATA* pvw)
{
    if (pvw->fSkewPos || pvw->fSkewLine) {
        pvw->pointerCurrent = PointerKind::Default;
        Capture(pvw, false);
        if (pvw->ptlOld.x != DUMMYPOINTER.x && pvw->fSkewLine)
            SkewXorLines(pvw->hwndMain, pvw->ptlCropStart, pvw->ptlOld, DUMMYPOINTER);
        pvw->fSkewPos = pvw->fSkewLine = 0;
    } else {
        OthersOff(pvw, CMD_SKEW);
        pvw->fSkewPos = 1;
        pvw->ptlOld.x = DUMMYPOINTER.x;
        pvw->pointerCurrent = PointerKind::Skew;
        Capture(pvw, true);
    }
    SetPointerKind(pvw, pvw->pointerCurrent);
}

void ToggleAlign(WINDATA* pvw)
{
    if (!pvw->fAlign)
        OthersOff(pvw, CMD_ALIGN);
    pvw->fAlign = pvw->fAlign ? 0 : 1;
    SetPointerKind(pvw, pvw->fAlign ? PointerKind::Align : PointerKind::Default);
    CheckAlign(pvw, pvw->fAlign != 0);
}

MResult OnMouseMove(WINDATA* pvw, MParam mp1)
{
    SetPointerKind(pvw, pvw->pointerCurrent);
    const PointL p = PointerAt(mp1);
    if (pvw->fCropPos || pvw->fCropDraw) {
        CropPointerMoved(pvw, p);
    } else if (pvw->fSkewPos) {
        pvw->ptlOld = p;
    } else if (pvw->fSkewLine) {
        SkewXorLines(pvw->hwndMain, pvw->ptlCropStart, pvw->ptlOld, p);
        pvw->ptlOld = p;
    }
    return 1;
}

// The checks in this order, each on the state its predecessors left: a
// finishing step comes before the starting step of the same tool, so one
// click never both starts and finishes a tool.
MResult OnButton1Down(WINDATA* pvw, MParam mp1)
{
    if (Frame* f = frameOf(pvw->hwndMain); f && !f->client()->hasFocus())
        f->client()->setFocus();
    // A click where no movement was reported first counts as a movement to it.
    const PointL p = PointerAt(mp1);
    const bool tracking = pvw->fCropPos || pvw->fCropDraw || pvw->fSkewPos || pvw->fSkewLine;
    if (tracking && (pvw->ptlOld.x != p.x || pvw->ptlOld.y != p.y))
        OnMouseMove(pvw, mp1);
    if (pvw->fAlign)
        AlignAt(pvw, p);
    if (pvw->fCropDraw)
        CropSecondCorner(pvw);
    if (pvw->fCropPos) {
        pvw->ptlCropStart = pvw->ptlOld;
        pvw->fCropPos = 0;
        pvw->fCropDraw = 1;
        CropXorLines(pvw->hwndMain, pvw->ptlOld, DUMMYPOINTER, pvw->aptlCSize);
        pvw->ptlOld.x = DUMMYPOINTER.x;
    }
    if (pvw->fSkewLine)
        SkewLineDrawn(pvw);
    if (pvw->fSkewPos) {
        pvw->ptlCropStart = pvw->ptlOld;
        pvw->fSkewPos = 0;
        pvw->fSkewLine = 1;
        pvw->ptlOld.x = DUMMYPOINTER.x;
    }
    return 1;
}
