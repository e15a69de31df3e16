// The catalogue of a picture folder: every saved picture in an SQLite
// database, FOLDER/catalogue.sqlite, for listing and the gallery. The
// descriptions (NAME.json) stay the truth: a catalogue that is missing or
// damaged is made again from them when opened, and one that lacks pictures
// or lists some whose description is gone is brought in line. WAL mode and a
// busy timeout let several programs share a folder: readers never block a
// save, and writers wait for each other rather than fail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/entry.h"

struct sqlite3;

namespace catalogue {

constexpr const char* kCatalogueName = "catalogue.sqlite";
constexpr const char* kRejectedFolder = "rejected";

// What --list selects and how it orders.
struct ListFilter {
    std::string station;         // equal, ignoring case
    std::string day;             // "YYYY-MM-DD": begun on that day (UTC)
    std::string since;           // "YYYY-MM-DD": begun on or after that day
    std::optional<int> minScore; // scored at least this
    enum class Rejected { kAll, kOnly, kNone } rejected = Rejected::kAll;
    bool bestFirst = false; // by score, else newest first
};

// Reads "station=DWD day=2026-12-16 min-score=50 ..." (words as separate
// arguments); false with `error` naming the word not understood.
bool ParseListFilter(const std::vector<std::string>& words, ListFilter& out, std::string& error);

class Catalogue {
public:
    // Opens the catalogue of dir, made again or brought in line as above;
    // `note` says what was done when it was more than opening (for the user),
    // nullptr with `error` when no catalogue can be kept there.
    static std::unique_ptr<Catalogue> Open(const std::string& dir, std::string& note, std::string& error);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Adds the picture or replaces its entry; false with `error`.
    bool Add(const Entry& e, std::string& error);
    std::vector<Entry> List(const ListFilter& filter) const;
    std::size_t Count() const;

private:
    explicit Catalogue(sqlite3* db) : db_(db) {}
    bool Reconcile(const std::string& dir, std::size_t& added, std::size_t& removed, std::string& error);
    sqlite3* db_;
};

// Reads every description in dir and dir/rejected/ into entries; those that
// cannot be read are counted in `unreadable`.
std::vector<Entry> ReadDescriptions(const std::string& dir, std::size_t& unreadable);

// One line of --list: start, score, station, title, lines per minute, IOC,
// dots, rows, front end, SNR, "rejected" or "kept", path; tab-separated,
// unknown fields empty.
std::string ListLine(const Entry& e, const std::string& dir);

} // namespace catalogue
