// The fax bitmap file: OS/2 2.0 layout with a 14-byte file header whose cbSize
// is always 78, a 64-byte information header, a grey colour table of n
// entries and the pixel rows, bottom row first, each padded to 32 bits;
// uncompressed, RLE8 (8 bits), RLE4 (4 bits) or modified Huffman (1 bit).
// Building and checking a file image here touches neither files nor windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/bmpinfo.h"
#include "platform/bitmap.h"
#include "records/savdata.h"

constexpr std::uint16_t kBmpType = 0x4D42; // "BM"
constexpr std::uint32_t kBmpHeaderBytes = 78;
constexpr std::uint32_t kBmpInfoBytes = 64;

enum : std::uint32_t { BCA_UNCOMP = 0, BCA_RLE8 = 1, BCA_RLE4 = 2, BCA_HUFFMAN1D = 3 };

// Most memory a picture read from a file may take (the bitmap is 2 cy + 1 rows).
constexpr std::size_t kMaxBitmapBytes = std::size_t{1} << 30;

// Bits per pixel for n greys: 1 below 3, 4 below 17, else 8.
int BitCountForColours(unsigned n);

// The part of the area base..max (inclusive corners) that lies on the bitmap:
// what a saved file holds.
struct PictureArea {
    int x0, y0, x1, y1;
    int width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
    int height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
};
PictureArea ClipArea(const platform::Bitmap& bm, PointL base, PointL max);

// The whole file image of the area base..max (inclusive corners) of bm with
// n greys, compressed when `compress` is set and that makes it smaller.
// Empty when the area holds no pixels of the bitmap.
std::vector<std::uint8_t> EncodeBmpFile(const platform::Bitmap& bm, PointL base, PointL max, unsigned n, bool compress);

// A checked and decoded file: the picture in rows 1..cy of a bitmap cx wide
// and 2 cy + 1 high, its pixels mapped onto the grey ramp of usColour greys,
// and the information header with that ramp as its colour table.
struct DecodedBmp {
    BmpInfo info;
    platform::Bitmap bitmap;
    unsigned usColour = 0;
};

struct BmpFault {
    std::uint16_t caption = 0; // 0 when the file was read
    std::uint16_t text = 0;
    std::uint16_t code = 0; // extra number shown after the text, 0 none
};

// Checks every field against the data's real length before use and decodes.
BmpFault DecodeBmpFile(const std::uint8_t* data, std::size_t size, DecodedBmp& out,
                       std::size_t maxBitmapBytes = kMaxBitmapBytes);
