// Binary PGM (P5) pictures: the plain grey format the tools exchange charts in.
#include "modulator/wefax.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace modulator {

namespace {

// Largest side accepted, so a broken header cannot ask for gigabytes.
constexpr long kMaxSide = 65535;

// Reads the next header number, skipping white space and comments.
bool headerNumber(const std::string& s, std::size_t& pos, long& value)
{
    for (;;) {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            ++pos;
        if (pos < s.size() && s[pos] == '#') {
            while (pos < s.size() && s[pos] != '\n')
                ++pos;
            continue;
        }
        break;
    }
    if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])))
        return false;
    value = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && value <= kMaxSide)
        value = value * 10 + (s[pos++] - '0');
    return value <= kMaxSide;
}

} // namespace

std::string EncodePgm(const GreyImage& image)
{
    std::string out = "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    out.append(image.pixels.begin(), image.pixels.end());
    return out;
}

bool DecodePgm(const std::string& bytes, GreyImage& image, std::string& error)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') {
        error = "The picture is not a binary PGM (P5) file";
        return false;
    }
    std::size_t pos = 2;
    long width = 0, height = 0, maxval = 0;
    if (!headerNumber(bytes, pos, width) || !headerNumber(bytes, pos, height) || !headerNumber(bytes, pos, maxval) ||
        pos >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[pos])) || width < 1 || height < 1 ||
        maxval < 1) {
        error = "The PGM picture has a damaged header";
        return false;
    }
    ++pos; // the single white space before the pixels
    std::size_t bytesPerPixel = maxval > 255 ? 2 : 1;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes.size() - pos < count * bytesPerPixel) {
        error = "The PGM picture is truncated";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(count);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
    for (std::size_t i = 0; i < count; ++i) {
        long v = bytesPerPixel == 2 ? (p[2 * i] << 8) | p[2 * i + 1] : p[i];
        image.pixels[i] = static_cast<std::uint8_t>((std::min(v, maxval) * 255 + maxval / 2) / maxval);
    }
    return true;
}

bool ReadPgm(const std::string& path, GreyImage& image, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open the picture " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePgm(bytes, image, error);
}

bool WritePgm(const std::string& path, const GreyImage& image)
{
    std::ofstream out(path, std::ios::binary);
    std::string bytes = EncodePgm(image);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace modulator
