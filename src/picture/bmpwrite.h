// Writing a window's picture area as a bitmap file (WriteBmp).
//
// Callers' three forms:
//   Save (worker):              WriteBmp(szFName, nullptr, long name if it differs or nullptr, pvw, poster)
//   "Save as", new or main:     WriteBmp(nullptr, full path, nullptr, pvw, poster)
//   "Save as" in a viewing window with the suggested name kept:
//                               WriteBmp(nullptr, szShowPath + "/" + szFName, szLongFName, pvw, poster)
//
// The file is written under a temporary name in the target directory, flushed
// to disk and renamed into place only when complete: a full disk or a crash
// never leaves a partial picture under the picture's name. A temporary file
// left by a crash is recovered before a Save into its folder (picture/recover.h).
// A name the file system refuses (too long, invalid) is
// stored as "FAX%05d.BMP" (the largest number in the directory + 1) with the
// refused name as its ".LONGNAME"; a PNG whose name is refused is reported.
//
// The Save of a picture not read from a file (pbmfh none) whose name has the
// received form "FAX on YYYY-MM-DD at HH-MM.BMP" never replaces a file: when
// that name is taken it is stored as "FAX on YYYY-MM-DD at HH-MM (k).BMP"
// with the first k = 2, 3, ... that is free. Every other form replaces.
//
// A Save into the window's folder makes that folder again when it is missing.
// When the folder cannot be used (a file, a dangling link, not writable, a
// full disk) the picture is saved in the fallback folder and the user is
// told once per cause which folder failed, why, and where the picture went.
//
// Failures are posted as WM_SHOW_ERROR to pvw->hwndMain: "Unable to open the
// file" with a text naming the folder or file and the reason in words
// (records/errorbox.h, kStoredText); "Unable to query bitmap bits" when the
// area holds no pixels.
#pragma once

#include <functional>
#include <mutex>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messaging.h"
#include "records/windata.h"

// Where a Save goes when the window's folder cannot be used; none: nowhere.
void SetFallbackPictureFolder(const std::string& dir);

// Encodes the area base..max of bm as a PNG file image into `file`; returns 0
// or an errno. The application installs it; a target name ending in ".png"
// ("Save as", or Save of a PNG on show) is written from it, by the same
// temporary file and rename as a bitmap.
using PngEncoder = std::function<int(const platform::Bitmap& bm, PointL base, PointL max, unsigned usColour,
                                     std::vector<std::uint8_t>& file)>;
void SetPngEncoder(PngEncoder encoder);

// What a save stored: where, and the size of the area written.
struct StoredPicture {
    std::string path; // empty when nothing was stored
    unsigned dotsPerLine = 0;
    unsigned rows = 0;
};

// The window's bitmap is read while `exclusion` (if given) is held; the file
// is written after it is released.
StoredPicture StorePicture(const char* pszFileName, const char* pszFullFile, const char* pszEALongName, WINDATA* pvw,
                           platform::Poster& poster, std::mutex* exclusion = nullptr);
// StorePicture's path alone.
std::string WriteBmp(const char* pszFileName, const char* pszFullFile, const char* pszEALongName, WINDATA* pvw,
                     platform::Poster& poster, std::mutex* exclusion = nullptr);

// The number for the next generated name in dir: the largest of the files
// "FAX*.BMP" whose first five characters after "FAX" are digits, + 1; or 1.
unsigned NextGeneratedNumber(const std::string& dir);

// True for a received picture's name, "FAX on YYYY-MM-DD at HH-MM.BMP".
bool IsReceivedPictureName(const std::string& name);
