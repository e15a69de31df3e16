// Whether a received picture holds anything worth saving. A picture has no
// content when every pixel of its area is the same grey (a blank page: the
// rest of a transmission cut at the picture length, noise taken for a start
// tone) or when it has fewer than kMinContentRows rows: 5 seconds at 120
// lines per minute, shorter than any real chart.
#pragma once

#include "platform/bitmap.h"
#include "records/savdata.h"

constexpr int kMinContentRows = 10;

bool PictureHasContent(const platform::Bitmap& bm, PointL base, PointL max);
