#include "records/windata.h"

#include "records/faxdata.h"
#include "records/globals.h"

void initfaxvars(WINDATA* pvw)
{
    pvw->aptlSMax = PointL{pvw->usLinepels - 1, pvw->usMaxlines};
    pvw->aptlSBase = PointL{0, 0};
    pvw->aptlSClient = PointL{0, pvw->usMaxlines - pvw->aptlCSize.y + 1};
    pvw->ccnt = 0;
    pvw->rcnt = pvw->lastrcnt = pvw->usMaxlines;
    pvw->usFirstdot = 0;
}

std::mutex& PictureExclusion(WINDATA* pvw)
{
    return pvw == pwsave ? ReceptionExclusion() : pvw->mtxPicture;
}
