// A saved picture read back as grey dots, bitmap or PNG, and made small for
// the gallery.
#pragma once

#include <string>

#include "picture/greypng.h"

namespace catalogue {

// Reads the picture file at path; false with `error` in words.
bool LoadGreyImage(const std::string& path, GreyImage& out, std::string& error);

// The picture scaled to `width` dots (never wider than it is), each dot the
// mean of those it covers.
GreyImage Shrink(const GreyImage& img, unsigned width);

} // namespace catalogue
