// Process-wide state: the settings and reception records and what start-up
// and the main window learn about the display and the sound card.
#pragma once

#include <atomic>

#include "platform/types.h"
#include "records/faxdata.h"
#include "records/savdata.h"
#include "records/windata.h"

extern SAVDATA* ps;                   // the settings record
extern FAXDATA* px;                   // the reception record
extern WINDATA* pwsave;               // the main window's record
extern platform::Hwnd hwndsave;       // the main window; 0 until it exists
extern platform::Hwnd hwndBackground; // the background worker's object window
extern bool fInit;                    // the settings were just made from defaults
extern bool fPalMan;                  // the display has a palette manager
extern long lColours;                 // colours the display shows at once
extern PointL DUMMYPOINTER;           // "no point": x = 9999
extern char gProgPath[260];           // the start directory
extern std::atomic<bool> fRecording;
extern bool fGlob11025, fGlob22050, fGlob44100, fGlob16Bit;
