// The station file: stations, their frequencies and settings, and the
// broadcast schedules they publish. A plain text file, written by hand:
//
//   # comment (also after a value)
//   [DWD Pinneberg]                   a station by its name
//   call_sign = DDK3
//   frequency = 3855 7880 13882.5     carrier frequencies, kHz
//   tune = 7880                       the one the receiver is set to (default: the first)
//   dial_offset = -1.9                kHz from carrier to dial in upper sideband (the default)
//   lines_per_minute = 120            60, 90 or 120 (default 120)
//   ioc = 576                         576 or 288 (default 576)
//   schedule = 04:30 20 Surface analysis
//                                     UTC start, expected length in minutes, chart title
//
// A line that cannot be read is reported with its line number and left out;
// the rest of the file is used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace station {

struct Slot {
    int minuteOfDay = 0;   // UTC start, minutes after midnight
    int lengthMinutes = 0; // expected length of the transmission
    std::string title;     // the chart's title
};

struct Station {
    std::string name;
    std::string callSign;
    std::vector<double> frequenciesKhz; // carrier frequencies
    double tuneKhz = 0;                 // carrier the receiver is set to; 0: none given
    double dialOffsetKhz = -1.9;        // dial = carrier + offset (upper sideband)
    int linesPerMinute = 120;
    int ioc = 576;
    std::vector<Slot> schedule; // in the file's order
    int line = 0;               // where the station begins in the file

    // The carrier the receiver takes, kHz: tune, else the first frequency, else 0.
    double carrierKhz() const;
    // The dial frequency in Hz for that carrier, 0 when the station has none.
    long long dialHz() const;
};

struct StationList {
    std::vector<Station> stations;
    std::vector<std::string> problems; // "FILE:LINE: what is wrong", one per line left out

    const Station* find(std::string_view name) const; // by name, case-insensitive
};

// Reads the text of a station file; `fileName` names it in the problems.
StationList ParseStations(std::string_view text, const std::string& fileName);

// Reads the file; false with `error` set when it cannot be read at all.
bool ReadStationFile(const std::string& path, StationList& list, std::string& error);

// "HH:MM" -> minutes after midnight, -1 when it is not a time of day.
int ParseTimeOfDay(std::string_view text);
// 1080 -> "18:00".
std::string TimeOfDayText(int minuteOfDay);
// 7880 -> "7880", 13882.5 -> "13882.5".
std::string KhzText(double khz);

} // namespace station
