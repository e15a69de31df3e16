// What each station taught the receiver: after a good picture its tone
// offset, its sender's clock (the slant), line rate and IOC, kept in a file
// beside the station file and given back at the station's next slot.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace station {

struct Memory {
    std::optional<double> toneOffsetHz; // centre of black and white less 1900 Hz
    std::optional<double> slantPer100;  // dots per 100 lines the receiver corrected
    int linesPerMinute = 0;             // 0: not known
    int ioc = 0;                        // 0: not known
    std::time_t updated = 0;

    bool empty() const { return !toneOffsetHz && !slantPer100 && !linesPerMinute && !ioc; }
};

// "DIR/stations.txt" -> "DIR/stations.memory".
std::string MemoryPathFor(const std::string& stationFile);

// "tone offset +20 Hz, slant 3.4 dots per 100 lines, 120 lpm, IOC 576".
std::string MemoryText(const Memory& m);

class MemoryFile {
public:
    // A missing file is an empty memory; lines it does not know are kept.
    explicit MemoryFile(std::string path);

    Memory get(const std::string& station) const;
    void put(const std::string& station, const Memory& m);
    // The stations the schedule leaves out (by the stations dialog), kept in
    // the same file.
    std::vector<std::string> notFollowed() const;
    void setNotFollowed(const std::vector<std::string>& names);
    // Written whole through a temporary file; an error text, empty on success.
    std::string save() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    platform::Profile profile_;
};

} // namespace station
