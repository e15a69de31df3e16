#include "picture/transforms.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

void readPixels(const platform::Bitmap& bm, int y, std::vector<int>& out)
{
    for (int x = 0; x < bm.width(); ++x)
        out[static_cast<std::size_t>(x)] = bm.pixel(x, y);
}

} // namespace

void RotatePicture180(WINDATA* pvw)
{
    platform::Bitmap* bm = pvw->hbm;
    const int H = pvw->usMaxlines;
    const int y0 = pvw->rcnt;
    if (!bm || bm->empty() || y0 < 0 || y0 > H || H >= bm->height())
        return;
    const int W = bm->width();
    std::vector<int> a(static_cast<std::size_t>(W)), b(static_cast<std::size_t>(W));
    // Swap row y with its mirror row, each reversed left to right.
    for (int y = y0, m = H; y <= m; ++y, --m) {
        readPixels(*bm, y, a);
        readPixels(*bm, m, b);
        for (int x = 0; x < W; ++x) {
            bm->setPixel(x, y, b[static_cast<std::size_t>(W - 1 - x)]);
            bm->setPixel(x, m, a[static_cast<std::size_t>(W - 1 - x)]);
        }
    }
    const PointL base = pvw->aptlSBase;
    const PointL max = pvw->aptlSMax;
    pvw->aptlSBase = PointL{W - 1 - max.x, H + y0 - max.y};
    pvw->aptlSMax = PointL{W - 1 - base.x, H + y0 - base.y};
    pvw->aptlSClient =
        PointL{W - pvw->aptlSClient.x - pvw->aptlCSize.x, H + y0 + 1 - pvw->aptlSClient.y - pvw->aptlCSize.y};
}

void RotatePicture90(WINDATA* pvw)
{
    platform::Bitmap* old = pvw->hbm;
    const int H = pvw->usMaxlines;
    const int y0 = pvw->rcnt;
    if (!old || old->empty() || y0 < 0 || y0 > H || H >= old->height())
        return;
    const int W = old->width();
    const int h = H - y0 + 1;
    std::unique_ptr<platform::Bitmap> turned;
    try {
        turned = std::make_unique<platform::Bitmap>(h, 2 * W + 1, old->bitCount());
    } catch (const std::bad_alloc&) {
        return;
    }
    // Old row j (0 = bottom of the picture) becomes new column j; old column x
    // new row W - x (row 1 is the new bottom).
    for (int j = 0; j < h; ++j)
        for (int x = 0; x < W; ++x)
            turned->setPixel(j, W - x, old->pixel(x, y0 + j));

    const int shift = y0 - 1;
    const PointL base{pvw->aptlSBase.x, pvw->aptlSBase.y - shift};
    const PointL max{pvw->aptlSMax.x, pvw->aptlSMax.y - shift};
    pvw->aptlSBase = PointL{std::max(base.y - 1, 0), W - max.x};
    pvw->aptlSMax = PointL{max.y - 1, W - base.x};
    pvw->aptlSClient = pvw->aptlSBase;
    pvw->usLinepels = static_cast<std::uint16_t>(h);
    pvw->usMaxlines = static_cast<std::uint16_t>(W);
    pvw->rcnt = 1;
    delete old;
    pvw->hbm = turned.release();
}
