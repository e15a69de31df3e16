#include "picture/greypng.h"

#include <png.h>

#include <cstring>

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

struct Reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->size - r->at)
        png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

// A PNG over 64k by 64k dots is not a chart.
constexpr png_uint_32 kMaxSide = 65535;

} // namespace

std::vector<std::uint8_t> EncodeGreyPng(const GreyImage& img)
{
    std::vector<std::uint8_t> out;
    if (img.width == 0 || img.height == 0 || img.pixels.size() < std::size_t{img.width} * img.height)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(img.row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool DecodeGreyPng(const std::uint8_t* data, std::size_t size, GreyImage& out, std::string& error)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    Reader reader{data, size};
    // Set before the jump: a local changed after setjmp is not safe to read after the longjmp.
    static thread_local std::string failure;
    failure = "damaged PNG file";
    png_set_error_fn(
        png, nullptr,
        [](png_structp p, png_const_charp message) {
            failure = std::string("damaged PNG file: ") + message;
            png_longjmp(p, 1);
        },
        [](png_structp, png_const_charp) {});
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = failure;
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        png_error(png, "size out of range");
    // Everything to 8-bit grey without alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    const int type = png_get_color_type(png, info);
    if (type & PNG_COLOR_MASK_COLOR)
        png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w)
        png_error(png, "unexpected row layout");
    out.width = w;
    out.height = h;
    out.pixels.assign(std::size_t{w} * h, 0);
    // Row by row into the picture: nothing is made here that a failure's
    // jump out of libpng would leave behind.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(png, out.pixels.data() + std::size_t{y} * w, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
