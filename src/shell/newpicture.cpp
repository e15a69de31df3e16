#include <cstdio>
#include <mutex>
#include <new>

#include "platform/messaging.h"
#include "records/errorbox.h"
#include "records/strings.h"
#include "platform/window.h"
#include "reception/frontend.h"
#include "reception/timing.h"
#include "records/globals.h"
#include "shell/viewwindow.h"
#include "records/messages.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/newpicture.h"

using namespace platform;

namespace {

void ReportNoMemory(const WINDATA* pvw, int height)
{
    const double mb = static_cast<double>(Bitmap::rowBytesFor(pvw->usLinepels, pvw->cBitCount)) * height / 1e6;
    char text[300];
    std::snprintf(text, sizeof text,
                  "A picture of %u dots by %u lines at %u greys needs %.0f MB, which the system could not give. "
                  "The program goes on without it; fewer dots per line or a shorter picture length need less.",
                  pvw->usLinepels, pvw->usMaxlines, pvw->usColour, mb);
    post(pvw->hwndMain, WM_SHOW_ERROR, makeLong(IDS_TOO_LARGE, StoreErrorText(text)), makeLong(kStoredText, 0x40));
}

} // namespace

// New: an empty white picture of the settings' size, and for the main window a
// fresh reception record.
void NewPicture(WINDATA* pvw)
{
    Frame* frame = frameOf(pvw->hwndMain);
    Menu& menu = frame->menu();
    pvw->fFit_Win = 0;
    pvw->fFallingBehind = 0;
    pvw->fPicyStarted = 0;
    pvw->fPicyUnfolding = 0;
    pvw->fStartSig = 0;
    pvw->fSaveDone = 1;
    if (pvw->fSkewPos || pvw->fSkewLine)
        DoCommand(pvw, CMD_SKEW);
    EndSlideShow(pvw, true);
    if (!pvw->fAuto) {
        for (auto id : {CMD_SAVE, CMD_SAVE_AS, CMD_PRINT, CMD_INITIAL_PARAMETERS})
            menu.disable(id);
        for (auto id : {CMD_NEW, MENU_OPTIONS, CMD_OPEN, CMD_START_SYNC, CMD_START_NOW, CMD_AUTO})
            menu.enable(id);
    }
    menu.disable(CMD_UNDO_CROPS);

    const bool isMain = pvw == pwsave;
    // The demodulator writes into the main window's bitmap and line buffers,
    // and painting reads every window's: the whole replacement is one unit of
    // the window's picture exclusion (the reception exclusion for the main one).
    std::unique_lock lock(PictureExclusion(pvw));
    delete pvw->hbm;
    pvw->hbm = nullptr;
    if (pvw->usColour != ps->usColour) {
        pvw->usColour = ps->usColour;
        pvw->usMaxColour = static_cast<std::uint16_t>(pvw->usColour - 1);
    }
    pvw->cBitCount = pvw->usColour > 16 ? 8 : pvw->usColour > 2 ? 4 : 1;
    // A start tone already heard keeps the demodulator idle (state 10)
    // until the window starts the phasing search: a buffer decoded as
    // picture in between would spoil the next picture's first row. Its
    // picture takes the dots per line the tone asks for.
    const bool waitingForPhasing = isMain && px->flag == kStartToneHeard;
    pvw->usLinepels = waitingForPhasing ? PictureLinepels(*ps) : ps->usLinepels;
    if (isMain) {
        ResetReceptionFirstHalf(pvw);
        if (waitingForPhasing)
            px->flag = kStartToneHeard;
    }
    pvw->usMaxlines = ps->usMaxlines;
    pvw->usRealign = 0;
    QString title = frame->windowTitle().left(16);
    frame->setWindowTitle(title);

    if (pvw->pbmfh) {
        delete[] pvw->pbmfh;
        pvw->pbmfh = nullptr;
    }
    delete pvw->pbmi;
    pvw->pbmi = nullptr;
    const int height = 2 * pvw->usMaxlines + 1;
    try {
        pvw->pbmi = new BmpInfo(
            MakeGreyInfo(pvw->usLinepels, static_cast<std::uint32_t>(height), pvw->cBitCount, pvw->usColour));
        pvw->hbm = new Bitmap(pvw->usLinepels, height, pvw->cBitCount);
        pvw->hbm->fill(0); // white
    } catch (const std::bad_alloc&) {
        // The program goes on without this picture: nothing is drawn or saved.
        delete pvw->hbm;
        pvw->hbm = nullptr;
        ReportNoMemory(pvw, height);
    }
    initfaxvars(pvw);
    if (isMain)
        ResetReceptionSecondHalf(pvw);
    if (lock.owns_lock())
        lock.unlock();
    AdjScrollBar(pvw);
    InvalidateClient(pvw);
}
