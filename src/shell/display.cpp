#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <mutex>

#include "platform/messaging.h"
#include "platform/window.h"
#include "records/faxdata.h"
#include "records/globals.h"
#include "records/messages.h"
#include "shell/display.h"

using namespace platform;

namespace {

bool Scaled(const WINDATA* pvw)
{
    return pvw->fFit_Win && pvw->fFit_Control;
}

// Rows y0..y1 (bitmap rows, y0 the lowest) as an image, top row first, with
// the window's grey table.
QImage BandImage(const WINDATA* pvw, int y0, int y1)
{
    const Bitmap& bm = *pvw->hbm;
    const int rows = y1 - y0 + 1;
    const bool mono = bm.bitCount() == 1;
    QImage img(bm.width(), rows, mono ? QImage::Format_Mono : QImage::Format_Indexed8);
    QList<QRgb> table;
    const unsigned n = std::max<unsigned>(pvw->usColour, 2);
    for (unsigned i = 0; i < (mono ? 2u : n); ++i) {
        const int g = GreyLevel(i, mono ? 2 : n);
        table.append(qRgb(g, g, g));
    }
    if (!mono)
        while (table.size() < 256)
            table.append(qRgb(0, 0, 0));
    img.setColorTable(table);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* src = bm.row(y1 - r);
        uchar* dst = img.scanLine(r);
        switch (bm.bitCount()) {
        case 1:
        case 8:
            std::memcpy(dst, src, std::min<std::size_t>(bm.rowBytes(), static_cast<std::size_t>(img.bytesPerLine())));
            break;
        case 4:
            for (int x = 0; x < bm.width(); ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            break;
        }
    }
    return img;
}

// Program rectangle (right, top exclusive) to a Qt rectangle in a client of height h.
QRect ToQt(int left, int bottom, int right, int top, int h)
{
    return QRect(left, h - top, right - left, top - bottom);
}

} // namespace

void InvalidateClient(WINDATA* pvw)
{
    if (Frame* f = frameOf(pvw->hwndMain))
        f->client()->update();
}

MResult OnPaint(WINDATA* pvw, MParam mp1)
{
    auto* req = toPtr<PaintRequest>(mp1);
    QPainter& p = *req->painter;
    const int ch = pvw->aptlCSize.y;
    const QRect update = ToQt(req->left, req->bottom, req->right, req->top, ch);
    // A worker job may be turning or saving this picture meanwhile.
    const std::lock_guard lock(PictureExclusion(pvw));
    if (!pvw->hbm || pvw->hbm->empty()) {
        p.fillRect(update, Qt::white);
        return 0;
    }
    const Bitmap& bm = *pvw->hbm;
    if (Scaled(pvw)) {
        const int w = pvw->aptlSMax.x - pvw->aptlSBase.x + 1;
        const int h = pvw->aptlSMax.y - pvw->aptlSBase.y + 1;
        const int cx = std::max(pvw->aptlCSize.x, 1), cy = std::max(ch, 1);
        const int sl = w * req->left / cx + pvw->aptlSBase.x;
        const int sb = h * req->bottom / cy + pvw->aptlSBase.y;
        const int sr = w * req->right / cx + pvw->aptlSBase.x;
        const int st = h * req->top / cy + pvw->aptlSBase.y;
        const int y0 = std::clamp(sb, 0, bm.height() - 1), y1 = std::clamp(st, 0, bm.height() - 1);
        const QImage band = BandImage(pvw, y0, y1);
        // Source in band coordinates: band row 0 is bitmap row y1.
        const QRectF source(sl, y1 - (st - 1), sr - sl, st - sb);
        p.drawImage(QRectF(update), band, source);
        return 0;
    }
    int left = req->left, bottom = req->bottom, right = req->right, top = req->top;
    const int sx = left + pvw->aptlSClient.x;
    const int sy = bottom + pvw->aptlSClient.y;
    if (!pvw->fPicyUnfolding) {
        p.fillRect(update, Qt::white);
        if (sy + pvw->aptlCSize.y > pvw->aptlSMax.y + 1)
            top = std::min(top, bottom + pvw->aptlSMax.y - sy + 1);
        if (sx + pvw->aptlCSize.x > pvw->aptlSMax.x + 1)
            right = std::min(right, left + pvw->aptlSMax.x - sx + 1);
    }
    if (right <= left || top <= bottom)
        return 0;
    // Only the rows of the bitmap that fall in the target are converted.
    const int rowLo = std::max(sy, 0);
    const int rowHi = std::min(sy + (top - bottom) - 1, bm.height() - 1);
    if (rowLo > rowHi)
        return 0;
    const QImage band = BandImage(pvw, rowLo, rowHi);
    const int targetBottom = bottom + (rowLo - sy);
    const int targetTop = targetBottom + (rowHi - rowLo + 1);
    const QRect target = ToQt(left, targetBottom, right, targetTop, ch);
    p.drawImage(target, band, QRect(sx, 0, right - left, rowHi - rowLo + 1));
    return 0;
}

MResult OnSize(WINDATA* pvw, std::uint16_t cx, std::uint16_t cy)
{
    pvw->aptlCSize = PointL{cx, cy};
    const auto maxY = static_cast<std::int16_t>(pvw->aptlSMax.y - pvw->aptlCSize.y + 1);
    const auto maxX = static_cast<std::int16_t>(pvw->aptlSMax.x - pvw->aptlCSize.x + 1);
    if (pvw->aptlSClient.y > maxY)
        pvw->aptlSClient.y = maxY;
    if (pvw->aptlSClient.x > maxX)
        pvw->aptlSClient.x = maxX;
    if (pvw->aptlSClient.y < pvw->aptlSBase.y)
        pvw->aptlSClient.y = pvw->aptlSBase.y;
    if (pvw->aptlSClient.x < pvw->aptlSBase.x)
        pvw->aptlSClient.x = pvw->aptlSBase.x;
    AdjScrollBar(pvw);
    InvalidateClient(pvw);
    return 0;
}

void AdjScrollBar(WINDATA* pvw)
{
    Frame* f = frameOf(pvw->hwndMain);
    if (!f)
        return;
    QScrollBar* v = f->vscroll();
    QScrollBar* hb = f->hscroll();
    const QSignalBlocker bv(v), bh(hb);
    if (Scaled(pvw)) {
        v->setRange(0, 0);
        hb->setRange(0, 0);
        v->setPageStep(std::max(pvw->aptlCSize.y, 1));
        hb->setPageStep(std::max(pvw->aptlCSize.x, 1));
        return;
    }
    auto s16 = [](long v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
    v->setRange(0, std::max(0, s16(pvw->aptlSMax.y - pvw->aptlCSize.y - pvw->aptlSBase.y)));
    v->setPageStep(std::max(1, s16(pvw->aptlCSize.y)));
    v->setValue(s16(pvw->aptlSMax.y - pvw->aptlSClient.y - pvw->aptlCSize.y));
    hb->setRange(s16(pvw->aptlSBase.x), std::max(s16(pvw->aptlSBase.x), s16(pvw->aptlSMax.x - pvw->aptlCSize.x)));
    hb->setPageStep(std::max(1, s16(pvw->aptlCSize.x)));
    hb->setValue(s16(pvw->aptlSClient.x));
}

void ScrollBarAction(std::uint16_t usVCmd, std::int16_t sVSlider, std::uint16_t usHCmd, std::int16_t sHSlider,
                     WINDATA* pvw)
{
    const PointL& mx = pvw->aptlSMax;
    const PointL& base = pvw->aptlSBase;
    const PointL& cs = pvw->aptlCSize;
    PointL& cl = pvw->aptlSClient;
    auto nonNeg = [](long v) { return v < 0 ? 0L : v; };
    long dyl = 0;
    switch (usVCmd) {
    case SB_LINEUP: dyl = nonNeg(std::min<long>(16, mx.y - cl.y - cs.y)); break;
    case SB_LINEDOWN: dyl = -nonNeg(std::min<long>(16, cl.y - base.y)); break;
    case SB_PAGEUP: dyl = nonNeg(std::min<long>(cs.y, mx.y - cl.y - cs.y)); break;
    case SB_PAGEDOWN: dyl = -nonNeg(std::min<long>(cs.y, cl.y - base.y)); break;
    case SB_SLIDERPOSITION: dyl = mx.y - cl.y - cs.y - sVSlider; break;
    default: break;
    }
    long dxl = 0;
    switch (usHCmd) {
    case SB_LINELEFT: dxl = -nonNeg(std::min<long>(16, cl.x - base.x)); break;
    case SB_LINERIGHT: dxl = nonNeg(std::min<long>(16, mx.x - cl.x - cs.x)); break;
    case SB_PAGELEFT: dxl = -nonNeg(std::min<long>(cs.x, cl.x - base.x)); break;
    case SB_PAGERIGHT: dxl = nonNeg(std::min<long>(cs.x, mx.x - cl.x - cs.x)); break;
    case SB_SLIDERPOSITION: dxl = sHSlider - cl.x; break;
    default: break;
    }
    const auto dy = static_cast<std::int16_t>(dyl);
    const auto dx = static_cast<std::int16_t>(dxl);
    if (dx == 0 && dy == 0)
        return;
    Frame* f = frameOf(pvw->hwndMain);
    if (dy != 0) {
        cl.y += dy;
        if (f) {
            const QSignalBlocker b(f->vscroll());
            f->vscroll()->setValue(mx.y - cl.y - cs.y);
        }
    }
    if (dx != 0) {
        cl.x += dx;
        if (f) {
            const QSignalBlocker b(f->hscroll());
            f->hscroll()->setValue(cl.x);
        }
    }
    if (f)
        f->client()->scroll(-dx, dy);
}

MResult OnScroll(WINDATA* pvw, std::uint32_t msg, MParam mp2)
{
    if (Scaled(pvw))
        return 0;
    const std::uint16_t cmd = high16(mp2);
    const auto slider = static_cast<std::int16_t>(low16(mp2));
    if (msg == WM_VSCROLL)
        ScrollBarAction(cmd, slider, 0, 0, pvw);
    else
        ScrollBarAction(0, 0, cmd, slider, pvw);
    return 0;
}

MResult OnChar(WINDATA* pvw, MParam key, MParam character)
{
    Frame* f = frameOf(pvw->hwndMain);
    const bool cropping = pvw->fCropPos || pvw->fCropDraw;
    QScrollBar* bar = nullptr;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key) {
    case Qt::Key_Left:
        bar = f->hscroll();
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        bar = f->hscroll();
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_Up:
        bar = f->vscroll();
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        bar = f->vscroll();
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        bar = f->vscroll();
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        bar = f->vscroll();
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Escape:
        if (cropping)
            post(pvw->hwndMain, WM_COMMAND, CMD_CROP, 0);
        else if (pvw->fAlign)
            post(pvw->hwndMain, WM_COMMAND, CMD_ALIGN, 0);
        else if (pvw->fSkewPos || pvw->fSkewLine)
            post(pvw->hwndMain, WM_COMMAND, CMD_SKEW, 0);
        return 1;
    default: break;
    }
    if (bar) {
        if (!cropping)
            bar->triggerAction(action);
        return 1;
    }
    if (pvw == pwsave && pvw->hwndInfo) {
        if (character == '+')
            post(pvw->hwndInfo, WM_CENTRE_STEP, 1);
        else if (character == '-')
            post(pvw->hwndInfo, WM_CENTRE_STEP, 65535);
    }
    return 1;
}
