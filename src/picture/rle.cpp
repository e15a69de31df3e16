#include "picture/rle.h"

#include "picture/picturestrings.h"

namespace {

int getPixel(const std::uint8_t* row, int x, int bitCount)
{
    if (bitCount == 8)
        return row[x];
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

void putPixel(std::uint8_t* row, int x, int bitCount, int v)
{
    if (bitCount == 8) {
        row[x] = static_cast<std::uint8_t>(v);
    } else if (x & 1) {
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F));
    } else {
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
    }
}

// Length of the run of equal pixels (RLE4: of the repeating pixel pair) at x.
int runAt(const std::uint8_t* row, int x, int width, int bitCount)
{
    int n = 1;
    if (bitCount == 8) {
        const int v = row[x];
        while (x + n < width && n < 255 && row[x + n] == v)
            ++n;
        return n;
    }
    const int a = getPixel(row, x, 4);
    const int b = x + 1 < width ? getPixel(row, x + 1, 4) : a;
    while (x + n < width && n < 255 && getPixel(row, x + n, 4) == ((n & 1) ? b : a))
        ++n;
    return n;
}

void emitLiteral(const std::uint8_t* row, int x, int n, int bitCount, std::vector<std::uint8_t>& out)
{
    if (n < 3) {
        // Absolute mode needs three pixels or more: short stretches are runs of one.
        for (int i = 0; i < n; ++i) {
            const int v = getPixel(row, x + i, bitCount);
            out.push_back(1);
            out.push_back(static_cast<std::uint8_t>(bitCount == 8 ? v : v << 4));
        }
        return;
    }
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(n));
    std::size_t bytes = 0;
    if (bitCount == 8) {
        out.insert(out.end(), row + x, row + x + n);
        bytes = static_cast<std::size_t>(n);
    } else {
        for (int i = 0; i < n; i += 2) {
            const int hi = getPixel(row, x + i, 4);
            const int lo = i + 1 < n ? getPixel(row, x + i + 1, 4) : 0;
            out.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
            ++bytes;
        }
    }
    if (bytes & 1)
        out.push_back(0);
}

} // namespace

void EncodeRle(const std::uint8_t* rows, std::size_t rowBytes, int width, int height, int bitCount,
               std::vector<std::uint8_t>& out)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * rowBytes;
        int x = 0;
        int litStart = 0;
        while (x < width) {
            const int run = runAt(row, x, width, bitCount);
            if (run < 3) {
                x += run;
                if (x - litStart >= 255 - 2) {
                    emitLiteral(row, litStart, x - litStart, bitCount, out);
                    litStart = x;
                }
                continue;
            }
            emitLiteral(row, litStart, x - litStart, bitCount, out);
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(static_cast<std::uint8_t>(
                bitCount == 8 ? row[x] : (getPixel(row, x, 4) << 4) | (x + 1 < width ? getPixel(row, x + 1, 4) : 0)));
            x += run;
            litStart = x;
        }
        emitLiteral(row, litStart, x - litStart, bitCount, out);
        out.push_back(0);
        out.push_back(y + 1 < height ? 0 : 1);
    }
}

unsigned DecodeRle(const std::uint8_t* data, std::size_t size, int width, int height, int bitCount, std::uint8_t* rows,
                   std::size_t rowBytes)
{
    std::size_t i = 0;
    int x = 0;
    int y = 0;
    while (i < size) {
        if (i + 2 > size)
            return IDS_COMPRESSED_ENDS_SOON;
        const int count = data[i];
        const int value = data[i + 1];
        i += 2;
        if (count > 0) {
            if (y >= height || count > width - x)
                return IDS_RUN_LEAVES_PICTURE;
            std::uint8_t* row = rows + static_cast<std::size_t>(y) * rowBytes;
            for (int k = 0; k < count; ++k)
                putPixel(row, x + k, bitCount, bitCount == 8 ? value : ((k & 1) ? value & 0x0F : value >> 4));
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of row
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return 0;
        case 2: { // move right dx and up dy
            if (i + 2 > size)
                return IDS_COMPRESSED_ENDS_SOON;
            const int dx = data[i];
            const int dy = data[i + 1];
            i += 2;
            x += dx;
            y += dy;
            if (x > width || y >= height)
                return IDS_RUN_LEAVES_PICTURE;
            break;
        }
        default: { // `value` literal pixels
            const std::size_t bytes = bitCount == 8 ? value : (value + 1) / 2;
            const std::size_t padded = bytes + (bytes & 1);
            if (i + bytes > size)
                return IDS_COMPRESSED_ENDS_SOON;
            if (y >= height || value > width - x)
                return IDS_RUN_LEAVES_PICTURE;
            std::uint8_t* row = rows + static_cast<std::size_t>(y) * rowBytes;
            for (int k = 0; k < value; ++k) {
                const int v = bitCount == 8 ? data[i + k] : ((k & 1) ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4);
                putPixel(row, x + k, bitCount, v);
            }
            x += value;
            i += padded < size - i ? padded : size - i;
        }
        }
    }
    // Data that stops without its end code leaves the rest of the picture white.
    return 0;
}
