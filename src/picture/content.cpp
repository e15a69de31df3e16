#include "picture/content.h"

bool PictureHasContent(const platform::Bitmap& bm, PointL base, PointL max)
{
    if (max.y - base.y + 1 < kMinContentRows || bm.empty() || max.x < base.x)
        return false;
    const int first = bm.pixel(base.x, base.y);
    for (int y = base.y; y <= max.y; ++y)
        for (int x = base.x; x <= max.x; ++x)
            if (bm.pixel(x, y) != first)
                return true;
    return false;
}
