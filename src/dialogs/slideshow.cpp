#include "dialogs/slideshow.h"

#include <cstdio>

std::unique_ptr<OPENDATA> MakeOpenData(const std::vector<std::string>& names, std::uint16_t usTime)
{
    auto po = std::make_unique<OPENDATA>();
    po->ulCount = static_cast<std::uint32_t>(names.size());
    po->usTime = usTime;
    po->afd.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        std::snprintf(po->afd[i].szFName, sizeof po->afd[i].szFName, "%s", names[i].c_str());
    return po;
}

void SlideStep(OPENDATA* po, bool fContinuous, SlideHost& host)
{
    if (!po || po->ulCount == 0)
        return;
    if (po->usSeconds > 0) {
        --po->usSeconds;
        return;
    }
    host.stopTimer();
    if (po->fForward) {
        if (po->ulPoint < po->ulCount)
            ++po->ulPoint;
        else if (fContinuous)
            po->ulPoint = 1;
        else
            return; // the show has ended on its last picture
    } else {
        if (po->ulPoint > 1 && po->ulPoint <= po->ulCount + 1)
            --po->ulPoint;
        else if (fContinuous)
            po->ulPoint = po->ulCount;
        else
            return;
    }
    const FILEDATA& entry = po->afd[po->ulPoint - 1];
    if (entry.bDelete) {
        // Passed over two ticks later; the picture on show stays.
        po->usSeconds = 1;
        host.startTimer();
        return;
    }
    if (!host.showEntry(entry))
        return; // a read failure ends the show here
    po->ulShown = po->ulPoint;
    if (po->fPause)
        return;
    po->usSeconds = po->usTime;
    host.startTimer();
}

void SlidePause(OPENDATA* po, SlideHost& host)
{
    if (!po)
        return;
    if (po->fPause) {
        po->fPause = 0;
        host.checkPause(false);
        po->usSeconds = 0;
        host.postStep();
    } else {
        host.stopTimer();
        po->fPause = 1;
        host.checkPause(true);
    }
}

void SlideMove(OPENDATA* po, bool forward, SlideHost& host)
{
    if (!po)
        return;
    host.stopTimer();
    po->fForward = forward ? 1 : 0;
    po->usSeconds = 0;
    host.postStep();
}

void SlideReplay(OPENDATA* po, SlideHost& host)
{
    if (!po)
        return;
    host.stopTimer();
    po->ulPoint = po->fForward ? 0 : po->ulCount + 1;
    po->usSeconds = 0;
    host.postStep();
}

void SlideContinuous(OPENDATA* po, std::uint32_t& fContinuous, SlideHost& host)
{
    if (!po)
        return;
    if (fContinuous) {
        fContinuous = 0;
        host.checkContinuous(false);
        return;
    }
    fContinuous = 1;
    host.checkContinuous(true);
    // Only a show standing at its end in its own direction starts again at
    // once; at the other end it simply runs on.
    const bool atEnd = po->fForward ? po->ulPoint >= po->ulCount : po->ulPoint <= 1;
    if (atEnd) {
        po->usSeconds = 0;
        host.postStep();
    }
}

void SlideDelete(OPENDATA* po, SlideHost& host)
{
    if (!po)
        return;
    host.stopTimer();
    // The entry on show, not a deleted one being passed over.
    if (host.deleteShown() && po->ulShown >= 1 && po->ulShown <= po->ulCount)
        po->afd[po->ulShown - 1].bDelete = 1;
    po->usSeconds = 0;
    host.postStep();
}
