// The mouse tools' feedback figures, drawn so that drawing one twice removes it.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

// Feedback figures in window coordinates: each removes the figure at ptlOld
// and draws it at ptlNew; a point with x = DUMMYPOINTER.x (9999) is skipped.
void CropXorLines(platform::Hwnd hwnd, PointL ptlOld, PointL ptlNew, PointL ptlCSize);
void CropXorBox(platform::Hwnd hwnd, PointL ptlStart, PointL ptlOld, PointL ptlNew, PointL ptlCSize);
void SkewXorLines(platform::Hwnd hwnd, PointL ptlStart, PointL ptlOld, PointL ptlNew);
