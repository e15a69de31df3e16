#include "run/savedpicture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/console.h"
#include "records/faxdata.h"
#include "records/globals.h"
#include "run/session.h"

namespace {

std::atomic<unsigned> picturesSaved{0};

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

// Dots and rows as the saved file has them: the information header's cx and
// cy follow the 14-byte file header and the header's own length.
void TakeSizeFromFile(const std::string& path, PictureMetadata& m)
{
    std::uint8_t head[26] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const bool read = f && std::fread(head, 1, sizeof head, f) == sizeof head;
    if (f)
        std::fclose(f);
    if (!read || head[0] != 'B' || head[1] != 'M')
        return;
    const auto le32 = [&](int at) {
        return static_cast<std::uint32_t>(head[at] | head[at + 1] << 8 | head[at + 2] << 16 | head[at + 3] << 24);
    };
    m.dotsPerLine = le32(18);
    m.rows = le32(22);
}

} // namespace

PictureMetadata DescribePicture(const WINDATA* pvw)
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
    if (pvw->hbm) {
        // The area the picture file holds, as the writer takes it.
        const int x0 = std::max(pvw->aptlSBase.x, 0), y0 = std::max(pvw->aptlSBase.y, 0);
        const int x1 = std::min(pvw->aptlSMax.x, pvw->hbm->width() - 1);
        const int y1 = std::min(pvw->aptlSMax.y, pvw->hbm->height() - 1);
        m.dotsPerLine = static_cast<unsigned>(std::max(0, x1 - x0 + 1));
        m.rows = static_cast<unsigned>(std::max(0, y1 - y0 + 1));
    }
    m.frontEnd.assign(q.szFrontEnd, strnlen(q.szFrontEnd, sizeof q.szFrontEnd));
    m.phasing = q.fPhasingFound;
    m.snrDb = Figure(q.dSnrDb);
    m.slant = Figure(q.dSlantPer100);
    m.slantResidual = Figure(q.dSlantResidualPer100);
    AddTone(m, "start", q.dStartToneHz);
    AddTone(m, "black", q.dBlackHz);
    AddTone(m, "white", q.dWhiteHz);
    return m;
}

void OnPictureSaved(WINDATA* pvw, const std::string& path)
{
    if (path.empty()) {
        NoteRunFailure();
        return;
    }
    // Only received pictures are described: a picture read from a file
    // carries nothing the receiver measured.
    if (pvw == pwsave && !pvw->pbmfh) {
        PictureMetadata m;
        {
            std::lock_guard lock(ReceptionExclusion());
            m = DescribePicture(pvw);
        }
        m.picture = path.substr(path.rfind('/') + 1);
        TakeSizeFromFile(path, m);
        if (const int err = WriteMetadata(path, m); err != 0)
            platform::console::message("The description " + MetadataPathFor(path) +
                                       " could not be written: " + std::strerror(err));
    }
    ++picturesSaved;
    platform::console::result(path);
}

unsigned PicturesSaved()
{
    return picturesSaved;
}
