// The state record of one picture window (the main window or a viewing
// window), allocated when the window is created and released when it closes.
// The main window's record (global pwsave) is shared with the worker threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/bitmap.h"
#include "platform/types.h"
#include "records/bmpinfo.h"
#include "records/quality.h"
#include "records/savdata.h"

struct OPENDATA;

// The mouse pointers a picture window shows.
enum class PointerKind : std::uint8_t { Default, Wait, Move, Align, Skew };

struct WINDATA {
    platform::Hwnd hwndProcess = 0; // sound-processing object window; 0 in viewing windows
    std::uint32_t fFit_Win = 0;     // the picture may be shown scaled
    std::uint32_t fFit_Control = 0; // scale to window is on
    std::uint32_t fInfo = 0;        // spectrum window is open
    std::uint32_t fAuto = 0;        // Auto sync & save
    std::uint32_t fRecording = 0;
    std::uint32_t fPicyStarted = 0;
    std::uint32_t fAlign = 0;
    std::uint32_t fCropPos = 0;
    std::uint32_t fCropDraw = 0;
    std::uint32_t fSkewPos = 0;
    std::uint32_t fSkewLine = 0;
    std::uint32_t fHelpEnabled = 0;
    std::atomic<std::uint32_t> fFallingBehind{0};
    std::uint32_t fContinuous = 0;
    std::atomic<std::uint32_t> fSaveDone{0};
    std::atomic<std::uint32_t> fStartSig{0};
    std::atomic<std::uint32_t> fPicyUnfolding{0};
    PointL aptlSBase;                        // lower-left of the visible part (bitmap pixels)
    PointL aptlSMax;                         // upper-right of the visible part, inclusive
    PointL aptlCSize;                        // client width and height
    PointL aptlSClient;                      // bitmap point at the client's lower-left
    platform::Hwnd hwndMain = 0;             // this window; replies go here
    std::atomic<platform::Hwnd> hwndInfo{0}; // spectrum window, 0 when closed
    platform::Hwnd hwndHelp = 0;
    PointerKind pointerCurrent = PointerKind::Default;
    platform::Bitmap* hbm = nullptr; // the picture bitmap
    std::int32_t ccnt = 0;           // column of the next pixel
    std::int32_t rcnt = 0;           // bitmap row of the line being received
    std::int32_t lastrcnt = 0;       // rcnt at the last repaint request
    std::uint16_t usLinepels = 0;
    std::uint16_t usMaxlines = 0;
    std::atomic<std::uint16_t> usRealign{0}; // column at which to cut the line, 0 none
    PointL ptlSkewPel;                       // drawn skew line (dx, dy) in dots
    char szFName[256] = {};
    char szLongFName[256] = {};
    std::uint16_t usFirstdot = 0; // accumulated left-edge shift from alignment
    PointL ptlOld{9999, 0};
    PointL ptlCropStart;
    char szShowPath[260] = {};
    char* pszPath = nullptr;
    std::uint8_t cBitCount = 1;
    std::uint16_t usColour = 0;
    std::uint16_t usMaxColour = 0;
    std::uint8_t* pbmfh = nullptr; // buffer of a picture read from a file
    OPENDATA* po = nullptr;        // slide show, 0 when none
    BmpInfo* pbmi = nullptr;       // bitmap information with the grey table
    PICTUREQUALITY quality;        // figures of the picture in progress (main window)
    // A viewing window's picture lock; the main window uses the reception
    // exclusion instead (see PictureExclusion).
    std::mutex mtxPicture;
};

// Resets the picture geometry of a window record.
void initfaxvars(WINDATA* pvw);

// The one rule for every picture window: whatever reads the picture from
// another thread (a worker job) or replaces or changes it while such a reader
// may be at work (a worker job, a read from a file, New) holds this lock, and
// painting holds it too. For the main window it is the reception exclusion,
// because the demodulator draws into that picture; for a viewing window its
// own mtxPicture.
std::mutex& PictureExclusion(WINDATA* pvw);
