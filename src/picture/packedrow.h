// Packed picture rows to and from one byte per pixel: the common ground of
// the transforms, which work on whole rows or whole regions at a time.
// Pixels are packed from the most significant bit, 1, 4 or 8 bits each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace packed {

// Bytes that hold `count` pixels of `bits` bits (no row padding).
inline std::size_t BytesFor(int count, int bits)
{
    return (static_cast<std::size_t>(count) * static_cast<std::size_t>(bits) + 7) / 8;
}

// Pixels 0..count-1 of a packed row into one byte each.
void Unpack(const std::uint8_t* row, int count, int bits, std::uint8_t* out);

// `count` pixels (one byte each, only the low `bits` bits used) into the
// packed row from its first byte on; the bits after the last pixel of its
// last byte become 0.
void Pack(const std::uint8_t* in, int count, int bits, std::uint8_t* row);

// The first `count` pixels of a packed row in reverse order, into a packed
// row of the same padding; bytes past the pixels (up to rowBytes) become 0.
void Reverse(const std::uint8_t* src, int count, int bits, std::size_t rowBytes, std::uint8_t* dst);

} // namespace packed
