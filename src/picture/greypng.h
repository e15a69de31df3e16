// Eight-bit greyscale PNG through libpng: the automatic saves' PNG, the
// gallery's thumbnails and charts, and reading both back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A grey picture, top row first, 0 black to 255 white.
struct GreyImage {
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // width * height
    const std::uint8_t* row(unsigned y) const { return pixels.data() + std::size_t{y} * width; }
};

// The PNG file image of img (colour type 0, depth 8); empty when img holds no
// pixels or libpng fails.
std::vector<std::uint8_t> EncodeGreyPng(const GreyImage& img);

// Decodes a PNG of any colour type into grey; false with `error` set for a
// file that is not a PNG or is damaged.
bool DecodeGreyPng(const std::uint8_t* data, std::size_t size, GreyImage& out, std::string& error);
