/*
 * Fills a grey image from a file, picking the reader by name suffix: PGM goes to the modulator's
 * reader, the rest to Qt where compiled in, else to an error.
 */
#include "sendfax_picture.h"

#ifdef KORVANEL_SENDFAX_QT
#include <QImage>
#endif

#include <cstring>

namespace {

bool endsWith(const std::string& s, const char* tail)
{
    std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

bool LoadPicture(const std::string& path, modulator::GreyImage& image, std::string& error)
{
    // The match is case-sensitive, so "a.Pgm" falls through to the code below.
    if (endsWith(path, ".pgm") || endsWith(path, ".PGM"))
        return modulator::ReadPgm(path, image, error);
#ifdef KORVANEL_SENDFAX_QT
    QImage q;
    if (!q.load(QString::fromStdString(path))) {
        error = "Cannot read the picture " + path;
        return false;
    }
    q = q.convertToFormat(QImage::Format_Grayscale8);
    image.width = q.width();
    image.height = q.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // QImage pads scan lines to multiples of four bytes, so rows are copied singly: at width 5, 5
    // bytes of 8.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * image.width, q.constScanLine(y),
                    static_cast<std::size_t>(image.width));
    return true;
#else
    error = "This build reads PGM pictures only: " + path;
    return false;
#endif
}
