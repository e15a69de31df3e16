// Repairs of a window's picture, all in place on its Bitmap (rows rcnt to
// usMaxlines; the rows above are working space): turning by 90 degrees
// clockwise and by 180 degrees, the negative, straightening a slanted picture
// and moving the line start to a chosen column. They report no failure: a
// window without a picture, or a request outside the picture, is left alone.
// The caller keeps the demodulator out (the reception exclusion) and repaints.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "records/windata.h"

// The picture (rows rcnt..usMaxlines) becomes h = usMaxlines - rcnt + 1
// pixels wide and W rows high in a new bitmap h wide and 2 W + 1 high, rows
// 1..W: the pixel at (x, y) moves to (y - rcnt, W - x). usLinepels and
// usMaxlines swap, rcnt becomes 1, the picture area turns and the view starts
// at its lower-left corner.
void Rotate90Degrees(WINDATA* pvw);

// The pixel at (x, y), rcnt <= y <= usMaxlines, takes the value of the pixel
// at (W - 1 - x, rcnt + usMaxlines - y); the picture area and view turn too.
void RotatePicture180(WINDATA* pvw);

// Every pixel v of the picture rows becomes usColour - 1 - v.
void NegatePicture(WINDATA* pvw);

// Straightens rows intCurrentLine..usMaxlines by resampling their raster
// stream so that it shears by sAdj pixels over the region.
//   mp1: low = intCurrentLine, high = sAdj (signed)
//   mp2: low = intLineExpand (whole rows the region grows or shrinks),
//        high = fSaveBuf (1: the region's bottom row is first replaced by
//        savedLine, a packed line of usLinepels pixels)
// rcnt, the picture area and the view stay as they are.
void SkewPicture(WINDATA* pvw, platform::MParam mp1, platform::MParam mp2, const std::uint8_t* savedLine);

// Moves the line start to column s: each row becomes the W pixels of the
// stream from column s on (the rest from the start of the row below, the next
// line received), and the picture moves down a row unless usFirstdot > s.
//   mp1: low = y, the picture's first row (rcnt)
//   mp2: low = s (signed), high = r: 1 while a picture is being received and
//        the line in progress, savedLine, must be included
// usFirstdot advances by s + 1 (modulo W).
void ReallignTop(WINDATA* pvw, platform::MParam mp1, platform::MParam mp2, const std::uint8_t* savedLine);
