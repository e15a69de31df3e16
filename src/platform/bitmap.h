// An in-memory picture bitmap: 1, 4 or 8 bits per pixel, pixels packed from
// the most significant bit, each row padded to a multiple of 32 bits, row 0 at
// the bottom. Pixel values are grey indexes (0 white, usColour - 1 black).
// Rows are stored bottom row first, exactly as a bitmap file stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, int bitCount);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return bitCount_; }
    bool empty() const { return data_.empty(); }

    // Bytes in one padded row: ((bitCount * width + 31) / 32) * 4.
    std::size_t rowBytes() const { return rowBytes_; }
    static std::size_t rowBytesFor(int width, int bitCount);

    std::uint8_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * rowBytes_; }
    const std::uint8_t* row(int y) const { return data_.data() + static_cast<std::size_t>(y) * rowBytes_; }
    std::uint8_t* data() { return data_.data(); }
    const std::uint8_t* data() const { return data_.data(); }
    std::size_t sizeBytes() const { return data_.size(); }

    // Copies rowBytes() bytes into row y; rows outside the bitmap are ignored.
    bool setRow(int y, const std::uint8_t* src);

    int pixel(int x, int y) const;
    void setPixel(int x, int y, int value);

    // Every pixel of the rows [y0, y1] and columns [x0, x1] takes value.
    void fill(int value);
    void fillRect(int x0, int y0, int x1, int y1, int value);

private:
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> data_;
};

} // namespace platform
