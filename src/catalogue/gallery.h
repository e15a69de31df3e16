// The static web gallery of a picture folder, FOLDER/gallery/: index.html
// with a thumbnail of every kept picture, newest first, and a filter by
// station and day; rejected.html with the rejected ones; a page per picture
// (pages/ID.html) with the full chart, its figures and a plot of its SNR
// along the rows. Plain HTML and CSS with relative links, so it reads the
// same opened as files or from any static web server. Thumbnails, and
// charts of pictures not saved as PNG, are written as PNG beside the pages.
// Every file is put in place by rename: a browser never reads half a page.
#pragma once

#include <string>
#include <vector>

#include "catalogue/entry.h"

namespace catalogue {

constexpr const char* kGalleryFolder = "gallery";
constexpr unsigned kThumbnailWidth = 240;

struct GalleryReport {
    std::size_t pages = 0;
    std::vector<std::string> problems; // pictures that could not be shown, in words
};

// Writes the gallery of dir for entries (as the catalogue lists them, newest
// first); returns false with `error` when the gallery folder cannot be used.
bool WriteGallery(const std::string& dir, const std::vector<Entry>& entries, GalleryReport& report, std::string& error);

// The page name of a picture: its path with every character but letters,
// digits, '-' and '_' as '-'.
std::string PageId(const std::string& picturePath);

// The SVG plot of SNR along the rows: `every` rows a value, in dB.
std::string SnrPlotSvg(const std::vector<double>& db, unsigned every, unsigned rows);

} // namespace catalogue
