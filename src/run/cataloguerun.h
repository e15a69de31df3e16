// The catalogue from the command line: --list prints the pictures of the
// folder, --gallery makes a folder's gallery again; neither receives.
#pragma once

#include <string>
#include <vector>

// Prints one tab-separated line per picture of dir that passes the filter
// words (catalogue/catalogue.h); returns the exit status: 0, 1 when the
// catalogue cannot be read, 2 for a filter not understood.
int ListPictures(const std::string& dir, const std::vector<std::string>& filter);

// Makes the gallery of dir again from its catalogue; the exit status.
int MakeGallery(const std::string& dir);
