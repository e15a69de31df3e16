// Start and stop tone windows: the periods counted by the half-cycle step are
// judged once a window of more than usHalfline samples is full, at a pixel end.
#include "reception/demodsteps.h"
#include "records/messages.h"

using platform::makeLong;

void StartToneWindow(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state)
{
    if (state == kStartSearchEntry) {
        x.intStartCnt = 0;
        x.intSampleCnt = 0;
        if (!AdvanceState(x, kStartSearchEntry, kStartSearch))
            return;
    }
    if (x.intSampleCnt <= s.usHalfline)
        return;
    x.intSampleCnt = 0;
    // More than 30 % of the periods a clean 300 Hz tone gives.
    if (x.intStartCnt > x.usStartNum && AdvanceState(x, kStartSearch, kStartToneHeard)) {
        // Nothing is written until the window thread asks for phasing.
        pvw->fStartSig.store(1);
        post.post(pvw->hwndMain, WM_NEXT_PICTURE, 0, 0);
    }
    x.intStartCnt = 0;
    x.intStopCnt = 0;
}

bool EnterStopWatch(FAXDATA& x)
{
    x.intStopCnt = 0;
    x.intSampleCnt = 0;
    return AdvanceState(x, kPictureEntry, kPictureStopWatch);
}

bool EndPictureByStopTone(FAXDATA& x, WINDATA* pvw, platform::Poster& post)
{
    if (!AdvanceState(x, kPictureStopWatch, kStartSearchEntry))
        return false;
    pvw->fPicyUnfolding.store(0);
    post.post(pvw->hwndMain, platform::WM_COMMAND, CMD_PICTURE_END, 0);
    // An alignment still waiting for its column is handed over now.
    const std::uint16_t realign = pvw->usRealign.load(std::memory_order_relaxed);
    if (realign != 0) {
        post.post(pvw->hwndMain, WM_REALIGN_ROWS,
                  makeLong(static_cast<std::uint16_t>(pvw->rcnt), static_cast<std::uint16_t>(pvw->ccnt)), realign);
        pvw->usRealign.store(0, std::memory_order_relaxed);
    }
    return true;
}

bool StopToneWindow(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post)
{
    if (x.intSampleCnt <= s.usHalfline)
        return false;
    x.intSampleCnt = 0;
    const bool ended = x.intStopCnt > x.usStopNum && EndPictureByStopTone(x, pvw, post);
    x.intStopCnt = 0;
    x.intStartCnt = 0;
    return ended;
}
