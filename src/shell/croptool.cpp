// The crop tool: a cross-hair until the first click, then a box from that
// corner to the pointer until the second click shrinks the visible part to
// it. In the unscaled view a pointer beyond the client's edge scrolls the
// picture by 16 dots every 250 ms.
#include <QTimer>
#include <algorithm>

#include "platform/messaging.h"
#include "platform/window.h"
#include "records/globals.h"
#include "records/messages.h"
#include "shell/mousetools.h"
#include "shell/display.h"

using namespace platform;

namespace {

constexpr int kScrollMs = 250;

bool Scaled(const WINDATA* pvw)
{
    return pvw->fFit_Win && pvw->fFit_Control;
}

// Timer 4102 of a window: each tick arrives as WM_CROP_SCROLL.
QTimer* CropTimer(WINDATA* pvw, bool create)
{
    Frame* f = frameOf(pvw->hwndMain);
    if (!f)
        return nullptr;
    auto* timer = f->client()->findChild<QTimer*>("crop-scroll", Qt::FindDirectChildrenOnly);
    if (!timer && create) {
        timer = new QTimer(f->client());
        timer->setObjectName("crop-scroll");
        timer->setSingleShot(true);
        const Hwnd hwnd = pvw->hwndMain;
        QObject::connect(timer, &QTimer::timeout, timer, [hwnd] { post(hwnd, WM_CROP_SCROLL); });
    }
    return timer;
}

void StartCropTimer(WINDATA* pvw)
{
    if (QTimer* t = CropTimer(pvw, true))
        t->start(kScrollMs);
}

bool Inside(PointL p, PointL size)
{
    return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y;
}

} // namespace

void StopCropTimer(WINDATA* pvw)
{
    if (QTimer* t = CropTimer(pvw, false))
        t->stop();
}

void CropPointerMoved(WINDATA* pvw, PointL p)
{
    const PointL cs = pvw->aptlCSize;
    if (!Inside(p, cs) || p.x == 0) {
        if (Scaled(pvw)) {
            p.x = std::clamp<std::int32_t>(p.x, 0, std::max(cs.x - 1, 0));
            p.y = std::clamp<std::int32_t>(p.y, 0, std::max(cs.y - 1, 0));
        } else {
            StartCropTimer(pvw);
        }
    }
    if (pvw->fCropPos)
        CropXorLines(pvw->hwndMain, pvw->ptlOld, p, cs);
    else
        CropXorBox(pvw->hwndMain, pvw->ptlCropStart, pvw->ptlOld, p, cs);
    pvw->ptlOld = p;
}

// The second click: the box from ptlCropStart to ptlOld becomes the visible
// part. It never reaches past the part visible before.
void CropSecondCorner(WINDATA* pvw)
{
    const PointL a = pvw->ptlCropStart, b = pvw->ptlOld;
    PointL lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    PointL hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    PointL base = pvw->aptlSBase, max = pvw->aptlSMax;
    if (Scaled(pvw)) {
        const int cx = std::max(pvw->aptlCSize.x, 1), cy = std::max(pvw->aptlCSize.y, 1);
        const int w = max.x - base.x + 1, h = max.y - base.y + 1;
        // A picture smaller than the client would reach one dot past it.
        base = PointL{w * lo.x / cx + pvw->aptlSBase.x, h * lo.y / cy + pvw->aptlSBase.y};
        max = PointL{std::min(w * hi.x / cx + 1 + pvw->aptlSBase.x, pvw->aptlSMax.x),
                     std::min(h * hi.y / cy + 1 + pvw->aptlSBase.y, pvw->aptlSMax.y)};
    } else {
        lo = PointL{lo.x + pvw->aptlSClient.x, lo.y + pvw->aptlSClient.y};
        hi = PointL{hi.x + pvw->aptlSClient.x, hi.y + pvw->aptlSClient.y};
        base = PointL{std::max(base.x, lo.x), std::max(base.y, lo.y)};
        max = PointL{std::min(max.x, hi.x), std::min(max.y, hi.y)};
    }
    ToggleCrop(pvw); // removes the box and switches the tool off
    if (base.x > max.x || base.y > max.y)
        return; // a box wholly outside the picture: the view stays
    pvw->aptlSBase = base;
    pvw->aptlSMax = max;
    pvw->aptlSClient = base;
    OnSize(pvw, static_cast<std::uint16_t>(pvw->aptlCSize.x), static_cast<std::uint16_t>(pvw->aptlCSize.y));
    if (Frame* f = frameOf(pvw->hwndMain))
        f->menu().enable(CMD_UNDO_CROPS);
}

void OnCropScroll(WINDATA* pvw)
{
    StopCropTimer(pvw);
    if (!pvw->fCropPos && !pvw->fCropDraw)
        return;
    // The pointer's position: the last one reported, which the unscaled view
    // keeps unclamped.
    const PointL p = pvw->ptlOld;
    const PointL cs = pvw->aptlCSize;
    const std::uint16_t v = p.y < 0 ? SB_LINEDOWN : p.y >= cs.y ? SB_LINEUP : 0;
    const std::uint16_t h = p.x <= 0 ? SB_LINELEFT : p.x >= cs.x ? SB_LINERIGHT : 0;
    const PointL before = pvw->aptlSClient;
    if (pvw->fCropPos) {
        CropXorLines(pvw->hwndMain, pvw->ptlOld, DUMMYPOINTER, cs);
        ScrollBarAction(v, 0, h, 0, pvw);
        CropXorLines(pvw->hwndMain, DUMMYPOINTER, p, cs);
    } else {
        CropXorBox(pvw->hwndMain, pvw->ptlCropStart, pvw->ptlOld, DUMMYPOINTER, cs);
        // The anchor stays on its picture dot while the view moves.
        pvw->ptlCropStart = PointL{pvw->ptlCropStart.x + before.x, pvw->ptlCropStart.y + before.y};
        ScrollBarAction(v, 0, h, 0, pvw);
        pvw->ptlCropStart = PointL{pvw->ptlCropStart.x - pvw->aptlSClient.x, pvw->ptlCropStart.y - pvw->aptlSClient.y};
        CropXorBox(pvw->hwndMain, pvw->ptlCropStart, DUMMYPOINTER, p, cs);
    }
    pvw->ptlOld = p;
    if (pvw->aptlSClient.x != before.x || pvw->aptlSClient.y != before.y) {
        InvalidateClient(pvw); // the scrolled pixels carried the old figure along
        StartCropTimer(pvw);
    }
}
