#include "catalogue/catalogue.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "catalogue/json.h"
#include "catalogue/readfile.h"

namespace catalogue {

namespace {

// How long a writer waits for another program's write before it gives up.
constexpr int kBusyMilliseconds = 30000;

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS pictures ("
                                " path TEXT PRIMARY KEY, start TEXT NOT NULL, station TEXT, title TEXT,"
                                " lines_per_minute INTEGER, ioc INTEGER, dots_per_line INTEGER, rows INTEGER,"
                                " front_end TEXT, snr_db REAL, score INTEGER, rejected INTEGER NOT NULL,"
                                " json TEXT NOT NULL);"
                                "CREATE INDEX IF NOT EXISTS pictures_start ON pictures(start);";

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

bool exec(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

std::string text(sqlite3_stmt* s, int column)
{
    const auto* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

bool readFile(const std::string& path, std::string& out)
{
    return ReadRegularFile(path, out);
}

bool endsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void readFolder(const std::string& dir, const std::string& prefix, std::vector<Entry>& out, std::size_t& unreadable)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name[0] != '.' && endsWith(name, ".json"))
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string json, error;
        Entry entry;
        JsonValue v;
        if (!readFile(dir + "/" + name, json) || !ParseJson(json, v, error) || !v.textAt("picture")) {
            ++unreadable;
            continue;
        }
        if (!EntryFromJson(prefix + *v.textAt("picture"), json, entry, error)) {
            ++unreadable;
            continue;
        }
        out.push_back(std::move(entry));
    }
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The damaged file is kept under another name, never deleted.
void moveAside(const std::string& path)
{
    std::rename(path.c_str(), (path + ".damaged").c_str());
    unlink((path + "-wal").c_str());
    unlink((path + "-shm").c_str());
}

sqlite3* openDatabase(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    return db;
}

// True when the database answers and its pages are whole.
bool healthy(sqlite3* db)
{
    Statement check(db, "PRAGMA quick_check");
    return check.s && sqlite3_step(check.s) == SQLITE_ROW && text(check.s, 0) == "ok";
}

bool hasTable(sqlite3* db)
{
    Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pictures'");
    return q.s && sqlite3_step(q.s) == SQLITE_ROW;
}

bool prepare(sqlite3* db, std::string& error)
{
    return exec(db, "PRAGMA journal_mode=WAL", error) && exec(db, "PRAGMA synchronous=NORMAL", error) &&
           exec(db, kSchema, error);
}

bool insert(sqlite3* db, const Entry& e, std::string& error)
{
    Statement s(db, "INSERT OR REPLACE INTO pictures (path, start, station, title, lines_per_minute, ioc,"
                    " dots_per_line, rows, front_end, snr_db, score, rejected, json)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!s.s) {
        error = sqlite3_errmsg(db);
        return false;
    }
    auto bindText = [&](int i, const std::string& t) {
        if (t.empty())
            sqlite3_bind_null(s.s, i);
        else
            sqlite3_bind_text(s.s, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    };
    sqlite3_bind_text(s.s, 1, e.path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.s, 2, e.start.c_str(), -1, SQLITE_TRANSIENT);
    bindText(3, e.station);
    bindText(4, e.title);
    sqlite3_bind_int(s.s, 5, static_cast<int>(e.linesPerMinute));
    if (e.ioc)
        sqlite3_bind_int(s.s, 6, static_cast<int>(e.ioc));
    sqlite3_bind_int(s.s, 7, static_cast<int>(e.dotsPerLine));
    sqlite3_bind_int(s.s, 8, static_cast<int>(e.rows));
    bindText(9, e.frontEnd);
    if (e.snrDb)
        sqlite3_bind_double(s.s, 10, *e.snrDb);
    if (e.score)
        sqlite3_bind_int(s.s, 11, *e.score);
    sqlite3_bind_int(s.s, 12, e.rejected ? 1 : 0);
    sqlite3_bind_text(s.s, 13, e.json.c_str(), static_cast<int>(e.json.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.s) != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

Entry entryOf(sqlite3_stmt* s)
{
    Entry e;
    e.path = text(s, 0);
    e.start = text(s, 1);
    e.station = text(s, 2);
    e.title = text(s, 3);
    e.linesPerMinute = static_cast<unsigned>(sqlite3_column_int(s, 4));
    e.ioc = static_cast<unsigned>(sqlite3_column_int(s, 5));
    e.dotsPerLine = static_cast<unsigned>(sqlite3_column_int(s, 6));
    e.rows = static_cast<unsigned>(sqlite3_column_int(s, 7));
    e.frontEnd = text(s, 8);
    if (sqlite3_column_type(s, 9) != SQLITE_NULL)
        e.snrDb = sqlite3_column_double(s, 9);
    if (sqlite3_column_type(s, 10) != SQLITE_NULL)
        e.score = sqlite3_column_int(s, 10);
    e.rejected = sqlite3_column_int(s, 11) != 0;
    e.json = text(s, 12);
    return e;
}

std::string number(double v)
{
    return JsonNumber(v);
}

} // namespace

std::vector<Entry> ReadDescriptions(const std::string& dir, std::size_t& unreadable)
{
    std::vector<Entry> out;
    readFolder(dir, "", out, unreadable);
    readFolder(dir + "/" + kRejectedFolder, std::string(kRejectedFolder) + "/", out, unreadable);
    return out;
}

std::unique_ptr<Catalogue> Catalogue::Open(const std::string& dir, std::string& note, std::string& error)
{
    const std::string path = dir + "/" + kCatalogueName;
    note.clear();
    std::string why;
    if (!fileExists(path))
        why = "missing";
    sqlite3* db = openDatabase(path, error);
    if (db && why.empty() && !healthy(db)) {
        why = "damaged (kept as " + std::string(kCatalogueName) + ".damaged)";
        sqlite3_close(db);
        moveAside(path);
        db = openDatabase(path, error);
    }
    if (!db)
        return nullptr;
    if (why.empty() && !hasTable(db))
        why = "empty";
    std::string prepError;
    if (!prepare(db, prepError)) {
        // A file that is no database at all fails only here.
        sqlite3_close(db);
        moveAside(path);
        why = "damaged (kept as " + std::string(kCatalogueName) + ".damaged)";
        db = openDatabase(path, error);
        if (!db || !prepare(db, error)) {
            sqlite3_close(db);
            return nullptr;
        }
    }
    std::unique_ptr<Catalogue> c(new Catalogue(db));
    std::size_t added = 0, removed = 0;
    if (!c->Reconcile(dir, added, removed, error))
        return nullptr;
    // A new folder's catalogue is no news, nor one another program is making.
    if ((why == "missing" || why == "empty") && added == 0)
        why.clear();
    if (!why.empty())
        note = "The catalogue " + path + " was " + why + ": made again from " + std::to_string(added) +
               " picture descriptions.";
    else if (added || removed)
        note = "The catalogue " + path +
               " was brought in line with the picture descriptions: " + std::to_string(added) + " added, " +
               std::to_string(removed) + " removed.";
    return c;
}

Catalogue::~Catalogue()
{
    sqlite3_close(db_);
}

bool Catalogue::Reconcile(const std::string& dir, std::size_t& added, std::size_t& removed, std::string& error)
{
    // One write transaction from before the folder is read: a program
    // saving meanwhile writes its description before its entry, so an entry
    // seen here always has its description in the folder as read.
    if (!exec(db_, "BEGIN IMMEDIATE", error))
        return false;
    std::size_t unreadable = 0;
    const std::vector<Entry> found = ReadDescriptions(dir, unreadable);
    std::set<std::string> listed;
    {
        Statement q(db_, "SELECT path, json FROM pictures");
        while (q.s && sqlite3_step(q.s) == SQLITE_ROW)
            listed.insert(text(q.s, 0) + '\n' + text(q.s, 1));
    }
    std::set<std::string> present;
    std::vector<const Entry*> missing;
    for (const Entry& e : found) {
        present.insert(e.path);
        if (!listed.count(e.path + '\n' + e.json))
            missing.push_back(&e);
    }
    std::vector<std::string> gone;
    for (const std::string& key : listed) {
        const std::string p = key.substr(0, key.find('\n'));
        if (!present.count(p))
            gone.push_back(p);
    }
    for (const Entry* e : missing)
        if (!insert(db_, *e, error)) {
            std::string ignored;
            exec(db_, "ROLLBACK", ignored);
            return false;
        }
    for (const std::string& p : gone) {
        Statement d(db_, "DELETE FROM pictures WHERE path = ?");
        sqlite3_bind_text(d.s, 1, p.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(d.s);
    }
    if (!exec(db_, "COMMIT", error))
        return false;
    added = missing.size();
    removed = gone.size();
    return true;
}

bool Catalogue::Add(const Entry& e, std::string& error)
{
    return insert(db_, e, error);
}

std::vector<Entry> Catalogue::List(const ListFilter& f) const
{
    std::string sql = "SELECT path, start, station, title, lines_per_minute, ioc, dots_per_line, rows, front_end,"
                      " snr_db, score, rejected, json FROM pictures WHERE 1";
    if (!f.station.empty())
        sql += " AND station = ?1 COLLATE NOCASE";
    if (!f.day.empty())
        sql += " AND substr(start, 1, 10) = ?2";
    if (!f.since.empty())
        sql += " AND substr(start, 1, 10) >= ?3";
    if (f.minScore)
        sql += " AND score >= ?4";
    if (f.rejected == ListFilter::Rejected::kOnly)
        sql += " AND rejected";
    if (f.rejected == ListFilter::Rejected::kNone)
        sql += " AND NOT rejected";
    sql += f.bestFirst ? " ORDER BY score IS NULL, score DESC, start DESC, path" : " ORDER BY start DESC, path DESC";
    Statement q(db_, sql.c_str());
    std::vector<Entry> out;
    if (!q.s)
        return out;
    sqlite3_bind_text(q.s, 1, f.station.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q.s, 2, f.day.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q.s, 3, f.since.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q.s, 4, f.minScore.value_or(0));
    while (sqlite3_step(q.s) == SQLITE_ROW)
        out.push_back(entryOf(q.s));
    return out;
}

std::size_t Catalogue::Count() const
{
    Statement q(db_, "SELECT count(*) FROM pictures");
    return q.s && sqlite3_step(q.s) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(q.s, 0)) : 0;
}

std::string ListLine(const Entry& e, const std::string& dir)
{
    // Tabs and line ends inside a field would break the columns.
    auto field = [](std::string s) {
        std::replace_if(
            s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        return s;
    };
    std::string line = field(e.start);
    line += '\t' + (e.score ? std::to_string(*e.score) : "");
    line += '\t' + field(e.station);
    line += '\t' + field(e.title);
    line += '\t' + (e.linesPerMinute ? std::to_string(e.linesPerMinute) : "");
    line += '\t' + (e.ioc ? std::to_string(e.ioc) : "");
    line += '\t' + std::to_string(e.dotsPerLine);
    line += '\t' + std::to_string(e.rows);
    line += '\t' + field(e.frontEnd);
    line += '\t' + (e.snrDb ? number(*e.snrDb) : "");
    line += e.rejected ? "\trejected" : "\tkept";
    line += '\t' + field(dir + "/" + e.path);
    return line;
}

bool ParseListFilter(const std::vector<std::string>& words, ListFilter& out, std::string& error)
{
    out = ListFilter{};
    auto isDay = [](const std::string& d) {
        if (d.size() != 10 || d[4] != '-' || d[7] != '-')
            return false;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(d[i])))
                return false;
        return true;
    };
    for (const std::string& w : words) {
        const std::size_t eq = w.find('=');
        const std::string key = w.substr(0, eq), value = eq == std::string::npos ? "" : w.substr(eq + 1);
        if (eq == std::string::npos || value.empty()) {
            error = "the filter " + w + " needs a value after '=', e.g. station=DWD";
            return false;
        }
        if (key == "station") {
            out.station = value;
        } else if (key == "day" || key == "since") {
            if (!isDay(value)) {
                error = "the filter " + w + " takes a day as YYYY-MM-DD";
                return false;
            }
            (key == "day" ? out.day : out.since) = value;
        } else if (key == "min-score") {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || v < 0 || v > 100) {
                error = "the filter " + w + " takes a score from 0 to 100";
                return false;
            }
            out.minScore = static_cast<int>(v);
        } else if (key == "rejected") {
            if (value == "yes" || value == "only")
                out.rejected = ListFilter::Rejected::kOnly;
            else if (value == "no")
                out.rejected = ListFilter::Rejected::kNone;
            else if (value == "all")
                out.rejected = ListFilter::Rejected::kAll;
            else {
                error = "the filter " + w + " takes yes, no or all";
                return false;
            }
        } else if (key == "order") {
            if (value != "score" && value != "time") {
                error = "the filter " + w + " takes score or time";
                return false;
            }
            out.bestFirst = value == "score";
        } else {
            error = "unknown filter " + key + " (station=, day=, since=, min-score=, rejected=, order=)";
            return false;
        }
    }
    return true;
}

} // namespace catalogue
