// One-dimensional modified Huffman coding (ITU-T T.4) of 1-bit pictures.
// Pixel 0 is white, 1 black. Each row is a series of runs of alternating
// colour starting with white (a white run of 0 when the row starts black),
// runs of 64 or more as make-up code plus terminating code, and the row is
// padded with zero bits to a byte boundary; no end-of-line codes. This is
// the layout TIFF calls CCITT modified Huffman RLE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the coding of `height` packed rows (stride rowBytes, bottom first).
void EncodeMh(const std::uint8_t* rows, std::size_t rowBytes, int width, int height, std::vector<std::uint8_t>& out);

// Decodes into zero-filled packed rows. Returns 0, or the string id of the
// fault: a code that does not exist, a run past the row's end, or data that
// ends before the last row.
unsigned DecodeMh(const std::uint8_t* data, std::size_t size, int width, int height, std::uint8_t* rows,
                  std::size_t rowBytes);
