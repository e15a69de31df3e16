// One saved picture as the catalogue lists it, taken from its description.
#pragma once

#include <optional>
#include <string>

namespace catalogue {

struct Entry {
    std::string path;  // the picture, from the folder: "NAME.BMP" or "rejected/NAME.BMP"
    std::string start; // when it began, "YYYY-MM-DDTHH:MM:SSZ"
    std::string station, title;
    unsigned linesPerMinute = 0, ioc = 0, dotsPerLine = 0, rows = 0;
    std::string frontEnd;
    std::optional<double> snrDb;
    std::optional<int> score;
    bool rejected = false;
    std::string json; // the description as written
};

// The entry for the description `json` of the picture at relPath; false with
// `error` when the text is no description.
bool EntryFromJson(const std::string& relPath, const std::string& json, Entry& out, std::string& error);

} // namespace catalogue
