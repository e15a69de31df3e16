// Turning a window's picture: by 180 degrees in place (no working rows
// needed) and by 90 degrees
// clockwise into a new bitmap. Both keep the picture area and view in step.
// They report no failure: a window without a picture is left alone.
#pragma once

#include "records/windata.h"

// The pixel at (x, y), rcnt <= y <= usMaxlines, takes the value of the pixel
// at (W - 1 - x, rcnt + usMaxlines - y); the picture area and view turn too.
void RotatePicture180(WINDATA* pvw);

// The picture (rows rcnt..usMaxlines) becomes h = usMaxlines - rcnt + 1
// pixels wide and W rows high in a new bitmap h wide and 2 W + 1 high, rows
// 1..W: the pixel at (x, y) moves to (y - rcnt, W - x). usLinepels and
// usMaxlines swap, rcnt becomes 1, the picture area turns and the view starts
// at its lower-left corner.
void RotatePicture90(WINDATA* pvw);
