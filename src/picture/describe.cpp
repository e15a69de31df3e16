#include "picture/describe.h"

#include <cmath>
#include <cstring>

#include "records/faxdata.h"
#include "records/globals.h"

namespace {

// The index of cooperation of the picture: the start tone tells it where one
// was measured (300 Hz for 576, 675 Hz for 288), else the settings' own (0,
// not known, for dots per line typed in).
unsigned IocOf(const PICTUREQUALITY& q)
{
    if (std::isfinite(q.dStartToneHz))
        return IocOfStartTone(q.dStartToneHz);
    return ps->usIOC;
}

void AddTone(PictureMetadata& m, const char* name, double hz)
{
    if (std::isfinite(hz))
        m.tones.emplace_back(name, hz);
}

std::optional<double> Figure(double v)
{
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

} // namespace

PictureMetadata DescribePicture(const WINDATA* pvw, const StoredPicture& stored)
{
    const PICTUREQUALITY& q = pvw->quality;
    PictureMetadata m;
    m.start = q.tStart;
    // The robust front end may have received the picture at a rate it found.
    m.linesPerMinute = q.usLinesMin != 0 ? q.usLinesMin : ps->usLinesmin;
    if (std::strncmp(q.szFrontEnd, "robust", sizeof q.szFrontEnd) == 0)
        m.lineRate = q.fLineRateDetected ? "detected" : "set";
    m.ioc = IocOf(q);
    m.greyLevels = pvw->usColour;
    m.sampleRate = ps->usSamprate;
    m.picture = stored.path.substr(stored.path.rfind('/') + 1);
    m.dotsPerLine = stored.dotsPerLine;
    m.rows = stored.rows;
    m.frontEnd.assign(q.szFrontEnd, strnlen(q.szFrontEnd, sizeof q.szFrontEnd));
    m.snrRowsEvery = q.snrRowsEvery;
    m.snrRowsDb = q.snrRowsDb;
    m.phasing = q.fPhasingFound;
    m.snrDb = Figure(q.dSnrDb);
    m.slant = Figure(q.dSlantPer100);
    m.slantResidual = Figure(q.dSlantResidualPer100);
    m.bandwidthHz = Figure(q.dBandwidthHz);
    m.carrierHz = Figure(q.dCarrierHz);
    if (m.frontEnd == "robust" && m.phasing == true)
        m.rowsRepaired = static_cast<unsigned>(q.lRowsRepaired);
    AddTone(m, "start", q.dStartToneHz);
    AddTone(m, "black", q.dBlackHz);
    AddTone(m, "white", q.dWhiteHz);
    return m;
}
