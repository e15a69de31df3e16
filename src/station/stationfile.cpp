#include "station/stationfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace station {

namespace {

std::string_view Trim(std::string_view s)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool ParseNumber(std::string_view text, double& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool ParseInt(std::string_view text, int& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Carrier frequencies of HF fax lie between 2 and 30 MHz.
constexpr double kMinKhz = 1000, kMaxKhz = 30000;

// One "key = value" of a station; an empty return: taken, else what is wrong.
std::string TakeEntry(Station& s, std::string_view key, std::string_view value)
{
    if (key == "call_sign") {
        if (value.empty() || value.find(' ') != std::string_view::npos)
            return "a call sign is one word, e.g. call_sign = DDK3";
        s.callSign = value;
    } else if (key == "frequency") {
        std::vector<double> khz;
        std::istringstream words{std::string(value)};
        for (std::string w; words >> w;) {
            double f = 0;
            if (!ParseNumber(w, f) || f < kMinKhz || f > kMaxKhz)
                return "frequency " + w + " is not a carrier in kHz (1000 to 30000), e.g. frequency = 7880 13882.5";
            khz.push_back(f);
        }
        if (khz.empty())
            return "frequency needs at least one carrier in kHz";
        s.frequenciesKhz.insert(s.frequenciesKhz.end(), khz.begin(), khz.end());
    } else if (key == "tune") {
        double f = 0;
        if (!ParseNumber(value, f) || f < kMinKhz || f > kMaxKhz)
            return "tune takes one carrier in kHz (1000 to 30000), e.g. tune = 7880";
        s.tuneKhz = f;
    } else if (key == "dial_offset") {
        double f = 0;
        if (!ParseNumber(value, f) || std::abs(f) > 10)
            return "dial_offset is the kHz from carrier to dial, -10 to 10 (-1.9 for upper sideband)";
        s.dialOffsetKhz = f;
    } else if (key == "lines_per_minute") {
        int lpm = 0;
        if (!ParseInt(value, lpm) || (lpm != 60 && lpm != 90 && lpm != 120 && lpm != 240))
            return "lines_per_minute is 60, 90, 120 or 240, not " + std::string(value);
        s.linesPerMinute = lpm;
    } else if (key == "ioc") {
        int ioc = 0;
        if (!ParseInt(value, ioc) || (ioc != 576 && ioc != 288))
            return "ioc is 576 or 288, not " + std::string(value);
        s.ioc = ioc;
    } else if (key == "schedule") {
        // "HH:MM LENGTH TITLE"
        std::istringstream words{std::string(value)};
        std::string time, length;
        words >> time >> length;
        Slot slot;
        slot.minuteOfDay = ParseTimeOfDay(time);
        if (slot.minuteOfDay < 0)
            return "schedule begins with a UTC time HH:MM, e.g. schedule = 18:00 20 Surface analysis";
        if (!ParseInt(length, slot.lengthMinutes) || slot.lengthMinutes < 1 || slot.lengthMinutes > 120)
            return "after the time comes the length in minutes (1 to 120), e.g. schedule = 18:00 20 Surface analysis";
        std::string title;
        std::getline(words, title);
        slot.title = Trim(title);
        if (slot.title.empty())
            return "the schedule line needs the chart's title after its length";
        s.schedule.push_back(std::move(slot));
    } else {
        return "unknown key \"" + std::string(key) +
               "\" (call_sign, frequency, tune, dial_offset, lines_per_minute, ioc, schedule)";
    }
    return {};
}

} // namespace

double Station::carrierKhz() const
{
    if (tuneKhz > 0)
        return tuneKhz;
    return frequenciesKhz.empty() ? 0 : frequenciesKhz.front();
}

long long Station::dialHz() const
{
    const double carrier = carrierKhz();
    return carrier > 0 ? std::llround((carrier + dialOffsetKhz) * 1000.0) : 0;
}

const Station* StationList::find(std::string_view name) const
{
    for (const Station& s : stations)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

StationList ParseStations(std::string_view text, const std::string& fileName)
{
    StationList list;
    Station* current = nullptr;
    bool skipping = false; // inside a station whose header was refused
    int lineNo = 0;
    const auto problem = [&](const std::string& what) {
        list.problems.push_back(fileName + ":" + std::to_string(lineNo) + ": " + what + "; line left out");
    };
    while (!text.empty()) {
        ++lineNo;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const std::string_view name = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : "";
            current = nullptr;
            skipping = true;
            if (line.back() != ']' || name.empty()) {
                problem("a station begins with its name in brackets, e.g. [DWD Pinneberg]");
            } else if (list.find(name)) {
                problem("the station " + std::string(name) + " is already in the file");
            } else {
                list.stations.push_back(Station{});
                current = &list.stations.back();
                current->name = name;
                current->line = lineNo;
                skipping = false;
            }
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problem("expected \"key = value\" or [station name]");
            continue;
        }
        if (!current) {
            if (!skipping)
                problem("\"" + std::string(Trim(line.substr(0, eq))) + "\" comes before any [station]");
            else
                problem("belongs to a station that was left out");
            continue;
        }
        if (std::string what = TakeEntry(*current, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))); !what.empty())
            problem(what);
    }
    for (const Station& s : list.stations) {
        if (s.tuneKhz > 0 &&
            std::find(s.frequenciesKhz.begin(), s.frequenciesKhz.end(), s.tuneKhz) == s.frequenciesKhz.end())
            list.problems.push_back(fileName + ":" + std::to_string(s.line) + ": " + s.name + " tunes to " +
                                    KhzText(s.tuneKhz) + " kHz, which is not among its frequencies");
    }
    return list;
}

bool ReadStationFile(const std::string& path, StationList& list, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the station file " + path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "the station file " + path + " cannot be read";
        return false;
    }
    list = ParseStations(text.str(), path);
    return true;
}

int ParseTimeOfDay(std::string_view text)
{
    int h = 0, m = 0;
    if (text.size() != 5 || text[2] != ':' || !ParseInt(text.substr(0, 2), h) || !ParseInt(text.substr(3, 2), m))
        return -1;
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    return h * 60 + m;
}

std::string TimeOfDayText(int minuteOfDay)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minuteOfDay / 60 % 24, minuteOfDay % 60);
    return buf;
}

std::string KhzText(double khz)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", khz);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

} // namespace station
