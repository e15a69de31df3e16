// The phasing search: a white segment, a long black segment, and the next
// turn to black starts the picture. The fullest histogram bins give the white
// and black frequencies.
#include <algorithm>
#include <cstring>

#include "picture/picturename.h"
#include "reception/demodsteps.h"
#include "reception/demodulator.h"
#include "records/messages.h"

namespace {

constexpr std::int32_t kMinWhiteSamples = 200; // whatever the sample rate

bool ThreeWhite(const FAXDATA& x)
{
    return (x.cBorW & 7) == 0;
}

bool ThreeBlack(const FAXDATA& x)
{
    return (x.cBorW & 7) == 7;
}

void ClearTrack(FAXDATA& x)
{
    std::fill(std::begin(x.aintTrackPulse), std::end(x.aintTrackPulse), 0);
}

// Bins 1 to 198 only: out-of-range estimates are dropped.
void CountTrack(FAXDATA& x)
{
    if (x.sScaleFreq > 0 && x.sScaleFreq < kBins - 1)
        ++x.aintTrackPulse[x.sScaleFreq];
}

// The fullest bin scanning upward (lowest index wins a tie) or downward
// (highest wins); an empty histogram leaves the value as it was.
void FullestBin(const FAXDATA& x, bool upward, std::int16_t& value)
{
    std::int32_t best = 0;
    for (int k = 0; k < kBins; ++k) {
        const int bin = upward ? k : kBins - 1 - k;
        if (x.aintTrackPulse[bin] > best) {
            best = x.aintTrackPulse[bin];
            value = static_cast<std::int16_t>(bin);
        }
    }
}

void StartPicture(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post)
{
    if (s.fTrackCentre) {
        // Move the centre half way between the measured black and white.
        const int correction = (x.sBlackFreq + x.sWhiteFreq) / 2 - s.sCentreFreq;
        const platform::Hwnd info = pvw->hwndInfo.load();
        if (info != 0)
            post.post(info, WM_CENTRE_STEP, platform::makeLong(static_cast<std::uint16_t>(correction), 0), 0);
    }
    pvw->quality = PICTUREQUALITY{};
    pvw->quality.fPhasingFound = true;
    BeginPicture(pvw, s, post);
    pvw->ccnt = 2;
    pvw->rcnt = pvw->usMaxlines;
}

} // namespace

void BeginPicture(WINDATA* pvw, const SAVDATA& s, platform::Poster& post)
{
    pvw->quality.tStart = PictureClock();
    FormatPictureName(pvw->szFName, sizeof pvw->szFName, pvw->quality.tStart, s.intTimeDif);
    std::memcpy(pvw->szLongFName, pvw->szFName, sizeof pvw->szLongFName);
    post.post(pvw->hwndMain, WM_SHOW_FILENAME, 0, 0);
    post.post(pvw->hwndMain, WM_PICTURE_START, 0, 0);
}

bool PhasingStep(FAXDATA& x, const SAVDATA& s, WINDATA* pvw, platform::Poster& post, DemodState state)
{
    switch (state) {
    case kPhasingWaitWhite:
        if (ThreeWhite(x) && AdvanceState(x, kPhasingWaitWhite, kPhasingWhite)) {
            x.intTally = 0;
            ClearTrack(x);
        }
        return false;
    case kPhasingWhite:
        if (!ThreeBlack(x)) {
            CountTrack(x);
        } else if (x.intTally > kMinWhiteSamples) {
            if (AdvanceState(x, kPhasingWhite, kPhasingBlack)) {
                FullestBin(x, true, x.sWhiteFreq);
                x.intTally = 0;
                ClearTrack(x);
            }
        } else {
            AdvanceState(x, kPhasingWhite, kPhasingWaitWhite);
        }
        return false;
    case kPhasingBlack: // longer than half a line
        if (!ThreeWhite(x)) {
            CountTrack(x);
        } else if (x.intTally > s.usHalfline) {
            if (AdvanceState(x, kPhasingBlack, kPhasingWaitLineStart))
                FullestBin(x, false, x.sBlackFreq);
        } else if (AdvanceState(x, kPhasingBlack, kPhasingWhite)) {
            x.intTally = 0;
            ClearTrack(x);
        }
        return false;
    case kPhasingWaitLineStart: // the next turn to black starts the line
        if (!ThreeBlack(x) || !AdvanceState(x, kPhasingWaitLineStart, kPictureEntry))
            return false;
        StartPicture(x, s, pvw, post);
        return true;
    default: return false;
    }
}
