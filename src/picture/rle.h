// The run-length encodings of the OS/2 2.0 bitmap format: RLE8 for 8-bit and
// RLE4 for 4-bit pixels. A run is a count and a value (RLE4: two alternating
// pixels); escape 0 is followed by 0 end of row, 1 end of picture, 2 a move
// (dx, dy), or n >= 3 literal pixels padded to a 16-bit boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the encoding of `height` packed rows (stride rowBytes, bottom row
// first) of `width` pixels of bitCount 4 or 8 bits.
void EncodeRle(const std::uint8_t* rows, std::size_t rowBytes, int width, int height, int bitCount,
               std::vector<std::uint8_t>& out);

// Decodes into zero-filled packed rows (stride rowBytes, bottom row first).
// Returns 0, or the string id of the fault: a run or move that leaves the
// picture, or data that ends inside a code.
unsigned DecodeRle(const std::uint8_t* data, std::size_t size, int width, int height, int bitCount, std::uint8_t* rows,
                   std::size_t rowBytes);
