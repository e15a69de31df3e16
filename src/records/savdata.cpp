#include "records/savdata.h"

#include <cstring>

#include "records/limits.h"

void SetDefaultSettings(SAVDATA& s)
{
    s.bParm_Version = kParmVersion;
    s.fFit_Init = 0;
    s.fInfo_Init = 0;
    s.fMonitor = 1;
    s.fCompress = 0;
    s.fTrackCentre = 0;
    s.fFastUpdate = 0;
    s.usIOC = 0;
    s.usSampleBits = 8;
    s.usLinepels = 1102;
    s.usSamprate = 22050;
    s.usHalfline = 5512;
    s.usMaxlines = 2000;
    s.usLinesmin = 120;
    s.usDelay = 5;
    s.sCentreFreq = 95;
    s.ulConnectorType = 8;
    s.intTimeDif = 0;
    s.ulHourDif = 0;
    s.ulMinDif = 0;
    std::memset(s.abReserved, 0, sizeof s.abReserved);
    s.usColour = 2;
    s.ptlSkew = PointL{};
    s.sAdjDirection = 0;
}

std::uint16_t HalfLineFor(const SAVDATA& s)
{
    return static_cast<std::uint16_t>((static_cast<unsigned>(s.usSamprate) * 60u / s.usLinesmin) / 2u);
}

bool RepairSettings(SAVDATA& s)
{
    SAVDATA d{};
    SetDefaultSettings(d);
    bool changed = false;
    auto fix = [&changed](auto& field, auto value) {
        field = value;
        changed = true;
    };
    bool timing = false;
    if (!kSampleRate.accepts(s.usSamprate)) {
        fix(s.usSamprate, d.usSamprate);
        timing = true;
    }
    if (!kLinesPerMinute.accepts(s.usLinesmin)) {
        fix(s.usLinesmin, d.usLinesmin);
        timing = true;
    }
    if (!kSampleBits.accepts(s.usSampleBits))
        fix(s.usSampleBits, d.usSampleBits);
    if (!kGreyLevels.accepts(s.usColour))
        fix(s.usColour, d.usColour);
    if (!kDotsPerLine.accepts(s.usLinepels))
        fix(s.usLinepels, d.usLinepels);
    if (!kMaxLines.accepts(s.usMaxlines))
        fix(s.usMaxlines, d.usMaxlines);
    if (timing || s.usHalfline == 0)
        fix(s.usHalfline, HalfLineFor(s));
    if (s.ptlSkew.y <= 0 || s.ptlSkew.x < 0 || s.sAdjDirection < -1 || s.sAdjDirection > 1) {
        if (s.sAdjDirection != 0 || s.ptlSkew.x != 0 || s.ptlSkew.y != 0) {
            s.ptlSkew = PointL{};
            fix(s.sAdjDirection, std::int16_t{0});
        }
    }
    return changed;
}

bool LoadSettings(SAVDATA& s, const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length < sizeof(SAVDATA) || bytes[0] != kParmVersion) {
        SetDefaultSettings(s);
        return false;
    }
    std::memcpy(&s, bytes, sizeof(SAVDATA));
    RepairSettings(s);
    return true;
}
