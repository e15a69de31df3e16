// The folder's SQLite catalogue: listing with filters, made again from the
// descriptions when deleted, truncated or overwritten, and two programs
// adding pictures at once losing none.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/catalogue.h"

namespace {

namespace fs = std::filesystem;
using catalogue::Catalogue;
using catalogue::Entry;

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korvanel-catalogue-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir + "/rejected");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes NAME.json as the receiver would and returns its entry.
    Entry Describe(const std::string& name, const std::string& start, const std::string& station, int score,
                   bool rejected = false)
    {
        std::string json = "{\n  \"picture\": \"" + name + ".BMP\",\n  \"start\": \"" + start +
                           "\",\n  \"lines_per_minute\": 120,\n  \"ioc\": 576,\n  \"dots_per_line\": 1808,\n"
                           "  \"rows\": 600,\n  \"front_end\": \"robust\",\n  \"snr_db\": 21.5";
        if (!station.empty())
            json += ",\n  \"station\": \"" + station + "\",\n  \"title\": \"Surface analysis\"";
        json += ",\n  \"quality\": {\"score\": " + std::to_string(score) + ", \"parts\": []}";
        if (rejected)
            json += ",\n  \"rejected\": {\"reason\": \"scored low\", \"limit\": 50}";
        json += "\n}\n";
        const std::string rel = (rejected ? "rejected/" : "") + name + ".BMP";
        std::ofstream(dir + "/" + (rejected ? "rejected/" : "") + name + ".json") << json;
        Entry e;
        std::string error;
        EXPECT_TRUE(catalogue::EntryFromJson(rel, json, e, error)) << error;
        return e;
    }

    std::unique_ptr<Catalogue> Open(std::string& note)
    {
        std::string error;
        auto c = Catalogue::Open(dir, note, error);
        EXPECT_TRUE(c) << error;
        return c;
    }

    // Rows counted by SQLite itself, without the catalogue's own repairs.
    long RawCount()
    {
        sqlite3* db = nullptr;
        long n = -1;
        if (sqlite3_open_v2((dir + "/catalogue.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pictures", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return n;
    }

    void FillThree()
    {
        std::string note;
        auto c = Open(note);
        std::string error;
        for (const Entry& e : {Describe("FAX on 2026-12-16 at 04-10", "2026-12-16T04:10:00Z", "DWD", 81),
                               Describe("FAX on 2026-12-16 at 05-40", "2026-12-16T05:40:00Z", "NOJ", 64),
                               Describe("FAX on 2026-12-15 at 22-00", "2026-12-15T22:00:00Z", "", 12, true)})
            ASSERT_TRUE(c->Add(e, error)) << error;
    }

    std::string dir;
};

TEST_F(CatalogueTest, ListsByStationDayScoreAndOrder)
{
    FillThree();
    std::string note;
    auto c = Open(note);
    EXPECT_EQ(note, "");
    struct Row {
        std::vector<std::string> filter;
        std::vector<std::string> starts; // in the order listed
    } rows[] = {
        {{}, {"2026-12-16T05:40:00Z", "2026-12-16T04:10:00Z", "2026-12-15T22:00:00Z"}},
        {{"station=dwd"}, {"2026-12-16T04:10:00Z"}},
        {{"day=2026-12-15"}, {"2026-12-15T22:00:00Z"}},
        {{"since=2026-12-16", "order=score"}, {"2026-12-16T04:10:00Z", "2026-12-16T05:40:00Z"}},
        {{"min-score=50"}, {"2026-12-16T05:40:00Z", "2026-12-16T04:10:00Z"}},
        {{"rejected=only"}, {"2026-12-15T22:00:00Z"}},
        {{"rejected=no", "station=NOJ", "day=2026-12-16"}, {"2026-12-16T05:40:00Z"}},
    };
    for (const Row& r : rows) {
        catalogue::ListFilter f;
        std::string error;
        ASSERT_TRUE(catalogue::ParseListFilter(r.filter, f, error)) << error;
        std::vector<std::string> starts;
        for (const Entry& e : c->List(f))
            starts.push_back(e.start);
        EXPECT_EQ(starts, r.starts) << (r.filter.empty() ? "" : r.filter[0]);
    }
    // Tab-separated columns, the path last and whole.
    const auto all = c->List({});
    EXPECT_EQ(catalogue::ListLine(all[2], dir),
              "2026-12-15T22:00:00Z\t12\t\t\t120\t576\t1808\t600\trobust\t21.5\trejected\t" + dir +
                  "/rejected/FAX on 2026-12-15 at 22-00.BMP");
    EXPECT_EQ(catalogue::ListLine(all[0], dir).substr(0, 44), "2026-12-16T05:40:00Z\t64\tNOJ\tSurface analysis");
}

TEST_F(CatalogueTest, FiltersNotUnderstoodAreRefusedByName)
{
    for (const char* word : {"station", "colour=red", "day=16.12.2026", "min-score=high", "min-score=101",
                             "rejected=maybe", "order=size"}) {
        catalogue::ListFilter f;
        std::string error;
        EXPECT_FALSE(catalogue::ParseListFilter({word}, f, error)) << word;
        EXPECT_NE(error.find(std::string(word).substr(0, std::string(word).find('='))), std::string::npos) << error;
    }
}

TEST_F(CatalogueTest, IsMadeAgainFromTheDescriptionsWhenDeletedTruncatedOrOverwritten)
{
    struct Damage {
        const char* name;
        std::function<void(const std::string&)> apply;
        const char* said;
    } damages[] = {
        {"deleted", [](const std::string& p) { fs::remove(p); }, "was missing"},
        {"truncated to nothing", [](const std::string& p) { fs::resize_file(p, 0); }, "was empty"},
        {"truncated to half", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, "damaged"},
        {"truncated in its header", [](const std::string& p) { fs::resize_file(p, 50); }, "damaged"},
        {"overwritten",
         [](const std::string& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f << std::string(4096, 'x');
         },
         "damaged"},
    };
    FillThree();
    for (const Damage& d : damages) {
        const std::string db = dir + "/catalogue.sqlite";
        ASSERT_TRUE(fs::exists(db));
        // Closed: the write-ahead log is in the file.
        ASSERT_FALSE(fs::exists(db + "-wal")) << d.name;
        d.apply(db);
        std::string note;
        auto c = Open(note);
        ASSERT_TRUE(c) << d.name;
        EXPECT_EQ(c->Count(), 3u) << d.name;
        EXPECT_NE(note.find(d.said), std::string::npos) << d.name << ": " << note;
        EXPECT_NE(note.find("from 3 picture descriptions"), std::string::npos) << note;
        EXPECT_EQ(c->List({})[1].station, "DWD");
    }
    // What was damaged is kept aside, never deleted.
    EXPECT_TRUE(fs::exists(dir + "/catalogue.sqlite.damaged"));
}

TEST_F(CatalogueTest, FollowsDescriptionsAddedAndRemovedWhileClosed)
{
    FillThree();
    Describe("FAX on 2026-12-16 at 06-00", "2026-12-16T06:00:00Z", "DWD", 70);
    fs::remove(dir + "/FAX on 2026-12-16 at 05-40.json");
    std::ofstream(dir + "/broken.json") << "{\"picture\": ";
    std::string note;
    auto c = Open(note);
    EXPECT_NE(note.find("1 added, 1 removed"), std::string::npos) << note;
    ASSERT_EQ(c->Count(), 3u);
    EXPECT_EQ(c->List({})[0].start, "2026-12-16T06:00:00Z");
}

TEST_F(CatalogueTest, TwoProgramsAddingAtOnceLoseNoRow)
{
    constexpr int kEach = 150;
    FillThree();
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            std::string note, error;
            auto c = Catalogue::Open(dir, note, error);
            int failures = c ? 0 : 1;
            for (int i = 0; c && i < kEach; ++i) {
                char name[64], start[32];
                std::snprintf(name, sizeof name, "FAX %d-%03d", k, i);
                std::snprintf(start, sizeof start, "2026-12-17T%02d:%02d:00Z", i / 60, i % 60);
                if (!c->Add(Describe(name, start, k ? "NOJ" : "DWD", i % 100), error))
                    ++failures;
            }
            _exit(failures ? 1 : 0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(RawCount(), 3 + 2 * kEach);
    std::string note;
    auto c = Open(note);
    EXPECT_EQ(note, "") << "every description was already in the catalogue";
}

} // namespace
