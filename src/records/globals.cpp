#include "records/globals.h"

SAVDATA* ps = nullptr;
FAXDATA* px = nullptr;
WINDATA* pwsave = nullptr;
platform::Hwnd hwndsave = 0;
platform::Hwnd hwndBackground = 0;
bool fInit = false;
bool fPalMan = false;
long lColours = 0;
PointL DUMMYPOINTER{9999, 0};
char gProgPath[260] = {};
std::atomic<bool> fRecording{false};
bool fGlob11025 = true, fGlob22050 = true, fGlob44100 = true, fGlob16Bit = true;
