#include "run/stationrun.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include "picture/picturename.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/timer.h"
#include "reception/frontend.h"
#include "reception/soundthread.h"
#include "records/faxdata.h"
#include "records/globals.h"
#include "records/messages.h"
#include "station/rigclient.h"

using namespace station;

namespace {

constexpr int kTickMs = 250;
constexpr double kCentreHz = 1900.0; // the middle of black (1500) and white (2300)
constexpr unsigned kGoodRows = 100;  // a picture shorter than this teaches nothing

struct Run {
    bool active = false;
    bool scheduled = false; // following the file's schedule (not --station)
    std::string file;
    StationList list;
    std::unique_ptr<MemoryFile> memory;
    std::unique_ptr<RigClient> rig;
    std::time_t clockStart = 0;
    Planner planner;
    std::mutex mutex; // followed, memory and the labels: the window and the worker thread
    Followed followed;
    std::atomic<int> lastTuned{-1}; // the station the receiver was last set to
    int pendingApply = -1;          // settings waiting for the picture in progress to end
    std::time_t lastShown = -1;
};

Run& TheRun()
{
    static Run r;
    return r;
}

std::time_t ClockFromStart()
{
    const std::uint32_t rate = std::max<std::uint32_t>(1, ps ? ps->usSamprate : 11025);
    return TheRun().clockStart + static_cast<std::time_t>(ProcessedSamples() / rate);
}

// The rig to the station's dial, and its settings once no picture is in progress.
void Tune(int index, const SlotTime* slot)
{
    Run& r = TheRun();
    const Station& s = r.list.stations[static_cast<std::size_t>(index)];
    std::string text = "Station " + s.name + (s.callSign.empty() ? "" : " (" + s.callSign + ")");
    if (slot) {
        const Slot& sl = s.schedule[static_cast<std::size_t>(slot->slot)];
        text += " for " + TimeOfDayText(sl.minuteOfDay) + " " + sl.title;
    }
    if (s.dialHz() > 0) {
        char dial[64];
        std::snprintf(dial, sizeof dial, ": %s kHz, dial %.1f kHz upper sideband", KhzText(s.carrierKhz()).c_str(),
                      static_cast<double>(s.dialHz()) / 1000.0);
        text += dial;
        if (r.rig)
            r.rig->tune(s.dialHz());
    }
    platform::console::message(text);
    r.lastTuned = index;
    r.pendingApply = index;
}

// Line rate and IOC (the memory's where it measured them, else the file's),
// the tone offset and the slant the station's last good picture left.
void ApplySettings(WINDATA* pvw, int index)
{
    Run& r = TheRun();
    const Station& s = r.list.stations[static_cast<std::size_t>(index)];
    Memory m;
    {
        std::lock_guard lock(r.mutex);
        m = r.memory ? r.memory->get(s.name) : Memory{};
    }
    const auto lpm = static_cast<std::uint16_t>(m.linesPerMinute ? m.linesPerMinute : s.linesPerMinute);
    const auto ioc = static_cast<std::uint16_t>(m.ioc ? m.ioc : s.ioc);
    bool geometry = false;
    {
        std::lock_guard lock(ReceptionExclusion());
        if (ps->usLinesmin != lpm) {
            ps->usLinesmin = lpm;
            geometry = true;
        }
        // Typed-in dots per line (IOC 0) are the user's: left as they are.
        if (ps->usIOC != 0 && ps->usIOC != ioc) {
            ps->usLinepels = static_cast<std::uint16_t>(ioc == 288 ? ps->usLinepels / 2 : ps->usLinepels * 2);
            ps->usIOC = ioc;
            geometry = true;
        }
        ps->usHalfline = HalfLineFor(*ps);
        if (m.slantPer100)
            SetSlant(*m.slantPer100);
        else
            ForgetSlant(); // another station's clock is not this one's
        if (m.toneOffsetHz) {
            ps->sCentreFreq = static_cast<std::int16_t>(std::lround((kCentreHz + *m.toneOffsetHz) / 20.0));
            px->dSubtr = (pvw->usColour / 2) + ps->sCentreFreq * px->dRatio;
        }
    }
    std::string text = "Station " + s.name + ": " + std::to_string(lpm) + " lpm, IOC " + std::to_string(ioc);
    if (!m.empty())
        text += "; from its last picture: " + MemoryText(m);
    platform::console::message(text);
    if (geometry)
        platform::post(pvw->hwndMain, platform::WM_COMMAND, CMD_NEW, 0);
}

void ShowNext(WINDATA* pvw, std::time_t now)
{
    Run& r = TheRun();
    std::string text;
    {
        std::lock_guard lock(r.mutex);
        if (const auto at = r.planner.current()) {
            const Station& s = r.list.stations[static_cast<std::size_t>(at->station)];
            text = "Now: " + s.schedule[static_cast<std::size_t>(at->slot)].title + " (" + s.name + ")";
        }
        if (const auto next = NextSlot(r.list, r.followed, now))
            text += (text.empty() ? "" : "; ") + NextText(r.list, *next, now);
    }
    QString title = platform::windowTitle(pvw->hwndMain);
    if (const int bar = title.indexOf(" | "); bar >= 0)
        title.truncate(bar);
    if (!text.empty())
        title += " | " + QString::fromStdString(text);
    platform::setWindowTitle(pvw->hwndMain, title);
}

} // namespace

bool StartStationRun(const StationRunOptions& options, std::string& error)
{
    Run& r = TheRun();
    if (options.stationsFile.empty() && options.stationName.empty() && options.rig.empty())
        return true;
    if (!options.stationName.empty() && options.stationsFile.empty()) {
        error = "--station names a station of the station file: give --stations FILE too";
        return false;
    }
    std::string host, port;
    if (!options.rig.empty() && !ParseRigAddress(options.rig, host, port, error))
        return false;
    if (!options.stationsFile.empty()) {
        if (!ReadStationFile(options.stationsFile, r.list, error))
            return false;
        for (const std::string& p : r.list.problems)
            platform::console::message(p);
        r.file = options.stationsFile;
        r.memory = std::make_unique<MemoryFile>(MemoryPathFor(options.stationsFile));
        const std::vector<std::string> skipped = r.memory->notFollowed();
        for (const Station& s : r.list.stations)
            r.followed.push_back(std::find(skipped.begin(), skipped.end(), s.name) == skipped.end());
    }
    if (!options.stationName.empty()) {
        const Station* s = r.list.find(options.stationName);
        if (!s) {
            error = "--station " + options.stationName + ": no such station in " + options.stationsFile;
            return false;
        }
        r.lastTuned = static_cast<int>(s - r.list.stations.data());
    }
    r.scheduled = options.stationName.empty() && !r.list.stations.empty();
    r.clockStart = options.clockStart;
    if (r.clockStart)
        SetPictureClock(&ClockFromStart); // pictures are named by the same clock
    if (!host.empty())
        r.rig =
            std::make_unique<RigClient>(host, port, [](const std::string& line) { platform::console::message(line); });
    r.active = true;
    return true;
}

void StartStationTimer(platform::Hwnd hwnd)
{
    Run& r = TheRun();
    if (!r.active)
        return;
    // --station: tuned and set up at once, before the first picture can begin.
    if (!r.scheduled && r.lastTuned >= 0) {
        Tune(r.lastTuned, nullptr);
        if (pwsave) {
            ApplySettings(pwsave, r.lastTuned);
            r.pendingApply = -1;
        }
    }
    platform::startTimer(hwnd, TIMER_STATION, kTickMs);
}

void StopStationRun()
{
    TheRun().rig.reset();
}

bool StationRunActive()
{
    return TheRun().active;
}

std::time_t ScheduleClock()
{
    return TheRun().clockStart ? ClockFromStart() : std::time(nullptr);
}

void StationTick(WINDATA* pvw)
{
    Run& r = TheRun();
    if (!r.active || pvw != pwsave)
        return;
    const std::time_t now = ScheduleClock();
    if (r.scheduled) {
        std::vector<Action> actions;
        {
            std::lock_guard lock(r.mutex);
            actions = r.planner.advance(r.list, r.followed, now);
        }
        for (const Action& a : actions)
            if (a.kind == Action::kTune)
                Tune(a.slot.station, &a.slot);
    }
    // Settings change between pictures, never inside one.
    if (r.pendingApply >= 0 && !(pvw->fPicyStarted && !pvw->fSaveDone)) {
        ApplySettings(pvw, r.pendingApply);
        r.pendingApply = -1;
    }
    if (r.scheduled && now != r.lastShown) {
        r.lastShown = now;
        ShowNext(pvw, now);
    }
}

void LabelPicture(PictureMetadata& m)
{
    Run& r = TheRun();
    if (!r.active)
        return;
    std::lock_guard lock(r.mutex);
    std::optional<SlotTime> slot = r.scheduled ? SlotAt(r.list, r.followed, m.start) : std::nullopt;
    const int index = slot ? slot->station : r.lastTuned.load();
    if (index < 0)
        return;
    const Station& s = r.list.stations[static_cast<std::size_t>(index)];
    m.station = s.name;
    m.callSign = s.callSign;
    if (s.carrierKhz() > 0)
        m.frequencyKhz = s.carrierKhz();
    if (slot) {
        m.title = s.schedule[static_cast<std::size_t>(slot->slot)].title;
        m.slot = slot->start;
    }
}

void RememberPicture(const PictureMetadata& m)
{
    Run& r = TheRun();
    if (!r.active || !r.memory || m.station.empty() || m.phasing != true || m.rows < kGoodRows)
        return;
    Memory kept;
    double black = NAN, white = NAN;
    for (const auto& [name, hz] : m.tones) {
        if (name == "black")
            black = hz;
        else if (name == "white")
            white = hz;
    }
    if (std::isfinite(black) && std::isfinite(white))
        kept.toneOffsetHz = (black + white) / 2.0 - kCentreHz;
    kept.slantPer100 = m.slant;
    kept.linesPerMinute = static_cast<int>(m.linesPerMinute);
    kept.ioc = static_cast<int>(m.ioc);
    kept.updated = m.start;
    std::string error;
    {
        std::lock_guard lock(r.mutex);
        r.memory->put(m.station, kept);
        error = r.memory->save();
    }
    if (!error.empty())
        platform::console::message("What " + m.station + "'s picture taught could not be kept in " + r.memory->path() +
                                   ": " + error);
    else
        platform::console::message("Kept for " + m.station + ": " + MemoryText(kept));
}

StationView CurrentStationView()
{
    Run& r = TheRun();
    StationView v;
    if (r.list.stations.empty() && r.file.empty())
        return v;
    std::lock_guard lock(r.mutex);
    v.list = &r.list;
    v.file = r.file;
    v.followed = r.followed;
    for (const Station& s : r.list.stations)
        v.memory.push_back(r.memory ? r.memory->get(s.name) : Memory{});
    const std::time_t now = ScheduleClock();
    if (const auto next = NextSlot(r.list, r.followed, now))
        v.next = NextText(r.list, *next, now);
    return v;
}

void SetFollowedStations(const station::Followed& followed)
{
    Run& r = TheRun();
    std::string error;
    {
        std::lock_guard lock(r.mutex);
        r.followed = followed;
        if (!r.memory)
            return;
        std::vector<std::string> skipped;
        for (std::size_t i = 0; i < r.list.stations.size() && i < followed.size(); ++i)
            if (!followed[i])
                skipped.push_back(r.list.stations[i].name);
        r.memory->setNotFollowed(skipped);
        error = r.memory->save();
    }
    if (!error.empty())
        platform::console::message("The stations followed could not be kept: " + error);
}
