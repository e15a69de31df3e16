#include "catalogue/pictureimage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "picture/bmpformat.h"
#include "catalogue/readfile.h"

namespace catalogue {

namespace {

// A decoded bitmap holds the picture in rows 1..cy of 2 cy + 1, the top in row cy.
void FromBitmap(const DecodedBmp& d, GreyImage& out)
{
    out.width = d.info.cx;
    out.height = d.info.cy;
    out.pixels.resize(std::size_t{out.width} * out.height);
    const unsigned n = std::max(d.usColour, 2u);
    for (unsigned y = 0; y < out.height; ++y) {
        std::uint8_t* line = out.pixels.data() + std::size_t{y} * out.width;
        const int row = static_cast<int>(out.height - y);
        for (unsigned x = 0; x < out.width; ++x)
            line[x] = GreyLevel(static_cast<unsigned>(d.bitmap.pixel(static_cast<int>(x), row)), n);
    }
}

} // namespace

bool LoadGreyImage(const std::string& path, GreyImage& out, std::string& error)
{
    std::string text;
    if (!ReadRegularFile(path, text)) {
        error = std::strerror(errno);
        return false;
    }
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P')
        return DecodeGreyPng(bytes.data(), bytes.size(), out, error);
    DecodedBmp decoded;
    if (DecodeBmpFile(bytes.data(), bytes.size(), decoded).caption != 0) {
        error = "not a picture the receiver writes, or damaged";
        return false;
    }
    FromBitmap(decoded, out);
    return true;
}

GreyImage Shrink(const GreyImage& img, unsigned width)
{
    if (img.width == 0 || img.height == 0 || width >= img.width)
        return img;
    GreyImage out;
    out.width = std::max(width, 1u);
    out.height = std::max(1u, static_cast<unsigned>(std::uint64_t{img.height} * out.width / img.width));
    out.pixels.resize(std::size_t{out.width} * out.height);
    for (unsigned y = 0; y < out.height; ++y) {
        const unsigned y0 = static_cast<unsigned>(std::uint64_t{y} * img.height / out.height);
        const unsigned y1 = std::max(y0 + 1, static_cast<unsigned>(std::uint64_t{y + 1} * img.height / out.height));
        for (unsigned x = 0; x < out.width; ++x) {
            const unsigned x0 = static_cast<unsigned>(std::uint64_t{x} * img.width / out.width);
            const unsigned x1 = std::max(x0 + 1, static_cast<unsigned>(std::uint64_t{x + 1} * img.width / out.width));
            unsigned sum = 0;
            for (unsigned yy = y0; yy < y1; ++yy)
                for (unsigned xx = x0; xx < x1; ++xx)
                    sum += img.row(yy)[xx];
            out.pixels[std::size_t{y} * out.width + x] = static_cast<std::uint8_t>(sum / ((y1 - y0) * (x1 - x0)));
        }
    }
    return out;
}

} // namespace catalogue
