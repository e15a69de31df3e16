// Reading a bitmap file into a window (ReadBmp), deleting the shown picture
// (DeleteBmp) and the window's grey table (SetColourPalette).
//
// Ownership of the window's picture objects: hbm is allocated with new,
// pbmfh (the file image) with new[], pbmi with new; ReadBmp deletes the old
// ones when it replaces them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "picture/bmpformat.h"
#include "platform/messaging.h"
#include "records/windata.h"

// Decodes a PNG file image as DecodeBmpFile decodes a bitmap file. The
// application installs it (PNG needs Qt's reader); ReadBmp uses it for a file
// that begins with the PNG signature.
using PngDecoder = std::function<BmpFault(const std::uint8_t* data, std::size_t size, DecodedBmp& out)>;
void SetPngDecoder(PngDecoder decoder);

// Reads szShowPath/pszFileName (a bitmap file, or a PNG where a decoder is
// installed) into the window: a bitmap cx wide and
// 2 cy + 1 high with the picture in rows 1..cy, usLinepels, usMaxlines,
// cBitCount, usColour (the file's grey count), ccnt 0, rcnt 1, the picture
// area and the view at the top. The file is checked and decoded into new
// objects first: a file that cannot be opened or is damaged gets its
// WM_SHOW_ERROR posted to pvw->hwndMain, the window keeps its picture and
// false is returned. The bitmap is swapped in while `exclusion` (if given) is
// held. The caller recomputes its scroll bars and repaints on true.
bool ReadBmp(const char* pszFileName, WINDATA* pvw, platform::Poster& poster, std::mutex* exclusion = nullptr);

// Asks the user a Yes/No question with the caption "Delete file"; true is Yes.
using DeleteQuestion = std::function<bool(const char* caption, const char* question)>;

// Asks whether the picture szLongFName is to be deleted, naming its file and
// folder and what follows; on Yes deletes szShowPath/szFName and fills
// the picture area white. Returns true when the file was deleted: the caller
// marks the slide-show entry deleted and repaints. A failed deletion is silent.
bool DeleteBmp(WINDATA* pvw, const DeleteQuestion& ask);

// The window's grey table: usMaxColour = usColour - 1 and pbmi's colour table
// the ramp of usColour greys. With a palette manager (fPalMan) a display of
// fewer than usColour colours (lColours) reduces usColour to lColours.
void SetColourPalette(WINDATA* pvw);
