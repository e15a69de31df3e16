// The crop tool's steps: the pointer's moves, the second corner, and the
// automatic scrolling while a corner is dragged past the window's edge.
#pragma once

#include "records/windata.h"

void CropPointerMoved(WINDATA* pvw, PointL p);
void CropSecondCorner(WINDATA* pvw);
void StopCropTimer(WINDATA* pvw);
// WM_CROP_SCROLL.
void OnCropScroll(WINDATA* pvw);
