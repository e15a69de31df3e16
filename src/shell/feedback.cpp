// The mouse tools' feedback figures, toggled on the window's overlay.
#include "shell/feedback.h"

#include "platform/window.h"
#include "records/globals.h"
#include "shell/mousetools.h"

using platform::XorOverlay;

namespace {

void Toggle(platform::Hwnd hwnd, XorOverlay::Kind kind, PointL a, PointL b)
{
    if (platform::Frame* f = platform::frameOf(hwnd))
        f->client()->overlay().toggle(f->client(), {kind, QPoint(a.x, a.y), QPoint(b.x, b.y)});
}

void CrossHair(platform::Hwnd hwnd, PointL p, PointL size)
{
    if (p.x == DUMMYPOINTER.x)
        return;
    Toggle(hwnd, XorOverlay::Kind::Line, PointL{0, p.y}, PointL{size.x - 1, p.y});
    Toggle(hwnd, XorOverlay::Kind::Line, PointL{p.x, 0}, PointL{p.x, size.y - 1});
}

} // namespace

void CropXorLines(platform::Hwnd hwnd, PointL ptlOld, PointL ptlNew, PointL ptlCSize)
{
    CrossHair(hwnd, ptlOld, ptlCSize);
    CrossHair(hwnd, ptlNew, ptlCSize);
}

void CropXorBox(platform::Hwnd hwnd, PointL ptlStart, PointL ptlOld, PointL ptlNew, PointL)
{
    if (ptlOld.x != DUMMYPOINTER.x)
        Toggle(hwnd, XorOverlay::Kind::Box, ptlStart, ptlOld);
    if (ptlNew.x != DUMMYPOINTER.x)
        Toggle(hwnd, XorOverlay::Kind::Box, ptlStart, ptlNew);
}

void SkewXorLines(platform::Hwnd hwnd, PointL ptlStart, PointL ptlOld, PointL ptlNew)
{
    if (ptlOld.x != DUMMYPOINTER.x)
        Toggle(hwnd, XorOverlay::Kind::Line, ptlStart, ptlOld);
    if (ptlNew.x != DUMMYPOINTER.x)
        Toggle(hwnd, XorOverlay::Kind::Line, ptlStart, ptlNew);
}
