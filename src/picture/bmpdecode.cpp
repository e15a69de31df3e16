// Checking and decoding a file image. Every field is checked against the
// data's real length before it is used; nothing is read outside [data, size).
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "picture/bmpformat.h"
#include "picture/mh.h"
#include "picture/picturestrings.h"
#include "picture/rle.h"
#include "records/limits.h"

namespace {

std::uint32_t get16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}
std::uint32_t get32(const std::uint8_t* p)
{
    return get16(p) | (get16(p + 2) << 16);
}

BmpFault fault(std::uint16_t text)
{
    return BmpFault{IDS_ERROR_READING_BITMAP, text, 0};
}

// The ramp index nearest to each colour of the file's table; colours past the
// table (pixel values the table does not cover) become black.
std::array<std::uint8_t, 256> rampIndexes(const std::uint8_t* table, unsigned n, bool& identity)
{
    std::array<std::uint8_t, 256> map{};
    identity = true;
    for (unsigned i = 0; i < 256; ++i) {
        if (i >= n) {
            map[i] = static_cast<std::uint8_t>(n - 1);
            continue;
        }
        const std::uint8_t* e = table + 4 * i;
        const int lum = (114 * e[0] + 587 * e[1] + 299 * e[2] + 500) / 1000;
        unsigned best = 0;
        int bestDiff = 256;
        for (unsigned k = 0; k < n; ++k) {
            const int d = std::abs(GreyLevel(k, n) - lum);
            if (d < bestDiff) {
                bestDiff = d;
                best = k;
            }
        }
        // A table that is exactly the ramp keeps its indexes.
        const std::uint8_t g = GreyLevel(i, n);
        if (e[0] == g && e[1] == g && e[2] == g)
            best = i;
        map[i] = static_cast<std::uint8_t>(best);
        identity = identity && best == i;
    }
    return map;
}

// Maps every pixel of the rows through map, a byte at a time.
void mapPixels(std::uint8_t* rows, std::size_t bytes, int bitCount, const std::array<std::uint8_t, 256>& map)
{
    std::array<std::uint8_t, 256> byteMap{};
    const int perByte = 8 / bitCount;
    const unsigned mask = (1u << bitCount) - 1;
    for (unsigned b = 0; b < 256; ++b) {
        unsigned out = 0;
        for (int k = perByte - 1; k >= 0; --k)
            out = (out << bitCount) | (map[(b >> (k * bitCount)) & mask] & mask);
        byteMap[b] = static_cast<std::uint8_t>(out);
    }
    for (std::size_t i = 0; i < bytes; ++i)
        rows[i] = byteMap[rows[i]];
}

// Zeroes each row's bits after its last pixel, whatever the file held there.
void clearPadding(std::uint8_t* rows, std::size_t rowBytes, std::size_t count, std::size_t bits)
{
    const std::size_t used = (bits + 7) / 8;
    const auto lastMask = static_cast<std::uint8_t>(bits % 8 ? 0xFF00u >> (bits % 8) : 0xFF);
    for (std::size_t y = 0; y < count; ++y) {
        std::uint8_t* row = rows + y * rowBytes;
        row[used - 1] &= lastMask;
        std::memset(row + used, 0, rowBytes - used);
    }
}

} // namespace

BmpFault DecodeBmpFile(const std::uint8_t* data, std::size_t size, DecodedBmp& out, std::size_t maxBitmapBytes)
{
    if (size < 2 || get16(data) != kBmpType)
        return fault(IDS_NOT_A_BITMAP);
    if (size < 18)
        return fault(IDS_HEADER_CUT_SHORT);
    if (get32(data + 14) != kBmpInfoBytes)
        return fault(IDS_ANCIENT_BITMAP);
    if (size < kBmpHeaderBytes)
        return fault(IDS_HEADER_CUT_SHORT);

    const std::uint32_t offBits = get32(data + 10);
    const std::uint32_t cx = get32(data + 18);
    const std::uint32_t cy = get32(data + 22);
    const std::uint32_t planes = get16(data + 26);
    const std::uint32_t bitCount = get16(data + 28);
    const std::uint32_t compression = get32(data + 30);
    const std::uint32_t cbImage = get32(data + 34);
    std::uint32_t n = get32(data + 46);

    if (cx == 0 || cy == 0 || cx > 65535 || cy > 65535)
        return fault(IDS_BAD_SIZE);
    if (planes != 1)
        return fault(IDS_BAD_PLANES);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        return fault(IDS_BAD_BIT_COUNT);
    // A count of 0 means the full table for the depth.
    if (n == 0)
        n = 1u << bitCount;
    if (n < 2 || n > (1u << bitCount))
        return fault(IDS_BAD_COLOUR_COUNT);
    const std::size_t tableEnd = kBmpHeaderBytes + 4 * std::size_t{n};
    if (tableEnd > size)
        return fault(IDS_HEADER_CUT_SHORT);
    if (offBits < tableEnd)
        return fault(IDS_COLOUR_TABLE_OVERLAP);
    if (offBits > size)
        return fault(IDS_DATA_OUTSIDE_FILE);
    const bool compressionFits = compression == BCA_UNCOMP || (compression == BCA_RLE8 && bitCount == 8) ||
                                 (compression == BCA_RLE4 && bitCount == 4) ||
                                 (compression == BCA_HUFFMAN1D && bitCount == 1);
    if (!compressionFits)
        return fault(IDS_BAD_COMPRESSION);

    const std::size_t rowBytes = platform::Bitmap::rowBytesFor(static_cast<int>(cx), static_cast<int>(bitCount));
    const std::size_t plainBytes = rowBytes * cy;
    const std::size_t avail = size - offBits;
    // Stored data length: cbImage when given, else the rest of the file.
    std::size_t stored = cbImage ? cbImage : avail;
    if (compression == BCA_UNCOMP)
        stored = plainBytes;
    if (stored > avail)
        return fault(IDS_DATA_CUT_SHORT);
    // No larger than a received picture may grow, and within the caller's memory bound.
    if (rowBytes * cy > kMaxPictureBitmapBytes || rowBytes * (2 * std::size_t{cy} + 1) > maxBitmapBytes)
        return fault(IDS_TOO_LARGE);

    DecodedBmp d;
    try {
        d.bitmap = platform::Bitmap(static_cast<int>(cx), static_cast<int>(2 * cy + 1), static_cast<int>(bitCount));
    } catch (const std::bad_alloc&) {
        return BmpFault{IDS_UNABLE_TO_SET_BITS, IDS_LAST_ERROR_RC, 12};
    }
    std::uint8_t* rows = d.bitmap.row(1);
    const std::uint8_t* src = data + offBits;
    unsigned rc = 0;
    switch (compression) {
    case BCA_UNCOMP: std::memcpy(rows, src, plainBytes); break;
    case BCA_HUFFMAN1D: rc = DecodeMh(src, stored, static_cast<int>(cx), static_cast<int>(cy), rows, rowBytes); break;
    default:
        rc = DecodeRle(src, stored, static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(bitCount), rows,
                       rowBytes);
    }
    if (rc)
        return fault(static_cast<std::uint16_t>(rc));

    bool identity = false;
    const auto map = rampIndexes(data + kBmpHeaderBytes, n, identity);
    if (!identity || n < (1u << bitCount))
        mapPixels(rows, plainBytes, static_cast<int>(bitCount), map);

    clearPadding(rows, rowBytes, cy, cx * bitCount);

    d.usColour = n;
    d.info = MakeGreyInfo(cx, cy, static_cast<std::uint16_t>(bitCount), n);
    d.info.ulCompression = compression;
    d.info.cbImage = static_cast<std::uint32_t>(stored);
    out = std::move(d);
    return BmpFault{};
}
