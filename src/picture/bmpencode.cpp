// Building the file image of a picture area.
#include <algorithm>
#include <cstring>

#include "picture/bmpformat.h"
#include "picture/mh.h"
#include "picture/rle.h"

namespace {

void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Copies `width` pixels from column x0 of src into dst starting at bit 0,
// clearing the row's padding.
void copyRowBits(const std::uint8_t* src, int x0, int width, int bitCount, std::uint8_t* dst, std::size_t dstBytes)
{
    const std::size_t startBit = static_cast<std::size_t>(x0) * bitCount;
    const std::size_t bits = static_cast<std::size_t>(width) * bitCount;
    std::memset(dst, 0, dstBytes);
    if (startBit % 8 == 0) {
        std::memcpy(dst, src + startBit / 8, (bits + 7) / 8);
    } else {
        // A 1- or 4-bit area that starts inside a byte: shift each byte over.
        const unsigned shift = startBit % 8;
        const std::uint8_t* s = src + startBit / 8;
        const std::size_t n = (bits + 7) / 8;
        const std::size_t srcAvail = (startBit % 8 + bits + 7) / 8;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned hi = s[i];
            const unsigned lo = i + 1 < srcAvail ? s[i + 1] : 0;
            dst[i] = static_cast<std::uint8_t>((hi << shift) | (lo >> (8 - shift)));
        }
    }
    if (bits % 8)
        dst[bits / 8] &= static_cast<std::uint8_t>(0xFF00u >> (bits % 8));
}

} // namespace

int BitCountForColours(unsigned n)
{
    return n < 3 ? 1 : n < 17 ? 4 : 8;
}

PictureArea ClipArea(const platform::Bitmap& bm, PointL base, PointL max)
{
    return {std::max(base.x, 0), std::max(base.y, 0), std::min(max.x, bm.width() - 1),
            std::min(max.y, bm.height() - 1)};
}

std::vector<std::uint8_t> EncodeBmpFile(const platform::Bitmap& bm, PointL base, PointL max, unsigned n, bool compress)
{
    const PictureArea a = ClipArea(bm, base, max);
    const int x0 = a.x0, y0 = a.y0;
    if (bm.empty() || a.width() == 0 || a.height() == 0)
        return {};
    const int bitCount = bm.bitCount();
    n = std::clamp(n, 2u, 1u << bitCount);
    const int width = a.width();
    const int height = a.height();
    const std::size_t rowBytes = platform::Bitmap::rowBytesFor(width, bitCount);
    const std::size_t plainBytes = rowBytes * static_cast<std::size_t>(height);
    const std::uint32_t offBits = kBmpHeaderBytes + 4 * n;

    std::vector<std::uint8_t> file(offBits + plainBytes);
    std::uint8_t* pixels = file.data() + offBits;
    for (int y = 0; y < height; ++y)
        copyRowBits(bm.row(y0 + y), x0, width, bitCount, pixels + static_cast<std::size_t>(y) * rowBytes, rowBytes);

    std::uint32_t compression = BCA_UNCOMP;
    if (compress) {
        std::vector<std::uint8_t> packed;
        packed.reserve(plainBytes / 4);
        if (bitCount == 1)
            EncodeMh(pixels, rowBytes, width, height, packed);
        else
            EncodeRle(pixels, rowBytes, width, height, bitCount, packed);
        // Data that does not shrink is stored as it is.
        if (packed.size() < plainBytes) {
            compression = bitCount == 1 ? BCA_HUFFMAN1D : bitCount == 4 ? BCA_RLE4 : BCA_RLE8;
            std::copy(packed.begin(), packed.end(), pixels);
            file.resize(offBits + packed.size());
        }
    }

    std::uint8_t* h = file.data();
    std::memset(h, 0, offBits);
    put16(h + 0, kBmpType);
    put32(h + 2, kBmpHeaderBytes);
    put32(h + 10, offBits);
    put32(h + 14, kBmpInfoBytes);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));
    put16(h + 26, 1);
    put16(h + 28, static_cast<std::uint32_t>(bitCount));
    put32(h + 30, compression);
    put32(h + 34, static_cast<std::uint32_t>(file.size() - offBits));
    put32(h + 46, n);
    for (unsigned i = 0; i < n; ++i) {
        const std::uint8_t g = GreyLevel(i, n);
        std::uint8_t* e = h + kBmpHeaderBytes + 4 * i;
        e[0] = e[1] = e[2] = g;
    }
    return file;
}
