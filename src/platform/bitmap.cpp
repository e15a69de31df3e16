#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::size_t Bitmap::rowBytesFor(int width, int bitCount)
{
    return ((static_cast<std::size_t>(bitCount) * static_cast<std::size_t>(width) + 31) / 32) * 4;
}

Bitmap::Bitmap(int width, int height, int bitCount)
    : width_(width), height_(height), bitCount_(bitCount), rowBytes_(rowBytesFor(width, bitCount)),
      data_(rowBytes_ * static_cast<std::size_t>(height))
{
}

bool Bitmap::setRow(int y, const std::uint8_t* src)
{
    if (y < 0 || y >= height_)
        return false;
    std::memcpy(row(y), src, rowBytes_);
    return true;
}

int Bitmap::pixel(int x, int y) const
{
    const std::uint8_t* r = row(y);
    switch (bitCount_) {
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    default: return r[x];
    }
}

void Bitmap::setPixel(int x, int y, int value)
{
    std::uint8_t* r = row(y);
    switch (bitCount_) {
    case 1: {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        r[x >> 3] = static_cast<std::uint8_t>(value & 1 ? (r[x >> 3] | mask) : (r[x >> 3] & ~mask));
        break;
    }
    case 4:
        if (x & 1)
            r[x >> 1] = static_cast<std::uint8_t>((r[x >> 1] & 0xF0) | (value & 0x0F));
        else
            r[x >> 1] = static_cast<std::uint8_t>((r[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
        break;
    default: r[x] = static_cast<std::uint8_t>(value);
    }
}

void Bitmap::fill(int value)
{
    std::uint8_t byte = 0;
    switch (bitCount_) {
    case 1: byte = (value & 1) ? 0xFF : 0x00; break;
    case 4: byte = static_cast<std::uint8_t>((value & 0x0F) * 0x11); break;
    default: byte = static_cast<std::uint8_t>(value);
    }
    std::fill(data_.begin(), data_.end(), byte);
}

void Bitmap::fillRect(int x0, int y0, int x1, int y1, int value)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            setPixel(x, y, value);
}

} // namespace platform
