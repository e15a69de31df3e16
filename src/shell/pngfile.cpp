// Grey PNG files beside the program's bitmaps, through Qt's PNG codec: for
// sharing charts by mail or on the web, and for showing them again.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cerrno>

#include "picture/bmpread.h"
#include "picture/bmpwrite.h"
#include "records/strings.h"
#include "shell/pngfile.h"

using namespace platform;

namespace {

// The area base..max of bm, row max.y at the top, each grey index as its level.
int EncodePng(const Bitmap& bm, PointL base, PointL max, unsigned usColour, std::vector<std::uint8_t>& file)
{
    const int w = max.x - base.x + 1, h = max.y - base.y + 1;
    if (w <= 0 || h <= 0)
        return EINVAL;
    QImage img(w, h, QImage::Format_Grayscale8);
    if (img.isNull())
        return ENOMEM;
    const unsigned n = std::max(usColour, 2u);
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        const int row = max.y - y;
        for (int x = 0; x < w; ++x)
            line[x] = GreyLevel(static_cast<unsigned>(bm.pixel(base.x + x, row)), n);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG"))
        return EIO;
    file.assign(bytes.cbegin(), bytes.cend());
    return 0;
}

// The fewest greys of those the writer uses whose ramp holds every level of
// the picture: 2 (1 bit) or 16 (4 bits), else 256.
unsigned GreysOf(const QImage& grey)
{
    bool two = true, sixteen = true;
    for (int y = 0; y < grey.height() && sixteen; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width() && sixteen; ++x) {
            two = two && (line[x] == 0 || line[x] == 255);
            sixteen = line[x] % 17 == 0;
        }
    }
    return two ? 2 : sixteen ? 16 : 256;
}

// A PNG as a picture read from a bitmap file: rows 1..cy of a bitmap 2 cy + 1
// high, the top row of the image in row cy, each level as its grey index.
BmpFault DecodePng(const std::uint8_t* data, std::size_t size, DecodedBmp& out)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize dims = reader.size();
    if (!dims.isValid())
        return BmpFault{IDS_ERROR_READING_BITMAP, IDS_BAD_PNG, 0};
    if (dims.isEmpty() || dims.width() > 65535 || dims.height() > 65535)
        return BmpFault{IDS_ERROR_READING_BITMAP, IDS_BAD_SIZE, 0};
    if (Bitmap::rowBytesFor(dims.width(), 8) * (2 * std::size_t(dims.height()) + 1) > kMaxBitmapBytes)
        return BmpFault{IDS_ERROR_READING_BITMAP, IDS_TOO_LARGE, 0};
    const QImage grey = reader.read().convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull() || grey.size() != dims)
        return BmpFault{IDS_ERROR_READING_BITMAP, IDS_BAD_PNG, 0};

    const unsigned n = GreysOf(grey);
    const int bits = BitCountForColours(n);
    const int cx = grey.width(), cy = grey.height();
    try {
        out.bitmap = Bitmap(cx, 2 * cy + 1, bits);
    } catch (const std::bad_alloc&) {
        return BmpFault{IDS_UNABLE_TO_SET_BITS, IDS_LAST_ERROR_RC, ENOMEM};
    }
    const unsigned step = 255 / (n - 1);
    for (int y = 0; y < cy; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < cx; ++x)
            out.bitmap.setPixel(x, cy - y, static_cast<int>((255u - line[x]) / step));
    }
    out.usColour = n;
    out.info = MakeGreyInfo(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy),
                            static_cast<std::uint16_t>(bits), n);
    return {};
}

} // namespace

void InstallPngCodecs()
{
    SetPngEncoder(&EncodePng);
    SetPngDecoder(&DecodePng);
}
