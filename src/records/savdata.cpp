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

namespace {

std::string Allowed(const SettingLimit& limit)
{
    std::string text;
    if (limit.choices.size() == 0)
        return std::to_string(limit.lo) + " to " + std::to_string(limit.hi) + " allowed";
    for (unsigned c : limit.choices)
        text += (text.empty() ? "" : ", ") + std::to_string(c);
    return text + " allowed";
}

} // namespace

bool RepairSettings(SAVDATA& s, std::string* report)
{
    SAVDATA d{};
    SetDefaultSettings(d);
    bool changed = false;
    auto note = [&](const char* what, long long value, const std::string& allowed) {
        changed = true;
        if (report)
            *report +=
                (report->empty() ? "" : ", ") + std::string(what) + " " + std::to_string(value) + " (" + allowed + ")";
    };
    // A field outside its limit takes its default.
    auto check = [&](const SettingLimit& limit, std::uint16_t& field, std::uint16_t fallback) {
        if (limit.accepts(field))
            return false;
        note(limit.name, field, Allowed(limit));
        field = fallback;
        return true;
    };
    const bool rate = check(kSampleRate, s.usSamprate, d.usSamprate);
    const bool lines = check(kLinesPerMinute, s.usLinesmin, d.usLinesmin);
    check(kSampleBits, s.usSampleBits, d.usSampleBits);
    check(kGreyLevels, s.usColour, d.usColour);
    check(kDotsPerLine, s.usLinepels, d.usLinepels);
    check(kMaxLines, s.usMaxlines, d.usMaxlines);
    if (s.sCentreFreq < 0 || !kCentreFrequency.accepts(static_cast<unsigned>(s.sCentreFreq))) {
        note(kCentreFrequency.name, s.sCentreFreq, Allowed(kCentreFrequency));
        s.sCentreFreq = d.sCentreFreq;
    }
    // A line longer than the 16-bit sample counters: both back to their defaults.
    if (const unsigned long samples = static_cast<unsigned long>(s.usSamprate) * 60ul / s.usLinesmin;
        samples > 0xFFFFul) {
        note("Samples per line", static_cast<long long>(samples), "at most 65535");
        s.usSamprate = d.usSamprate;
        s.usLinesmin = d.usLinesmin;
        s.usHalfline = 0;
    }
    if (rate || lines || s.usHalfline == 0) {
        s.usHalfline = HalfLineFor(s);
        changed = true;
    }
    if (s.ptlSkew.y <= 0 || s.ptlSkew.x < 0 || s.sAdjDirection < -1 || s.sAdjDirection > 1) {
        if (s.sAdjDirection != 0 || s.ptlSkew.x != 0 || s.ptlSkew.y != 0) {
            note("Skew correction", s.ptlSkew.x, "a drawn skew line");
            s.ptlSkew = PointL{};
            s.sAdjDirection = 0;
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
