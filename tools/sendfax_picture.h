// Loading the picture korvanel-sendfax sends: PGM always, PNG and other
// formats where the tool is built with Qt.
#pragma once

#include "modulator/wefax.h"

#include <string>

bool LoadPicture(const std::string& path, modulator::GreyImage& image, std::string& error);
