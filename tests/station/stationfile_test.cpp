#include "station/stationfile.h"

#include <gtest/gtest.h>

#include <string>

using namespace station;

namespace {

// One line after a station header: read into the station, or refused with a
// message holding `problem`.
struct LineCase {
    const char* line;
    const char* problem; // nullptr: accepted
};

const LineCase kLines[] = {
    {"call_sign = DDK3", nullptr},
    {"call_sign = DDK 3", "one word"},
    {"frequency = 3855 7880 13882.5", nullptr},
    {"frequency = 7880  # the evening one", nullptr},
    {"frequency = 78.8", "frequency 78.8 is not a carrier"},
    {"frequency = 7880 abc", "frequency abc is not a carrier"},
    {"frequency =", "at least one carrier"},
    {"tune = 7880", nullptr},
    {"tune = 7,880", "tune takes one carrier"},
    {"dial_offset = -1.9", nullptr},
    {"dial_offset = -19", "dial_offset"},
    {"lines_per_minute = 90", nullptr},
    {"lines_per_minute = 100", "lines_per_minute is 60, 90, 120 or 240"},
    {"ioc = 288", nullptr},
    {"ioc = 352", "ioc is 576 or 288"},
    {"schedule = 18:00 20 Surface analysis", nullptr},
    {"schedule = 00:00 1 Test chart 24 h", nullptr},
    {"schedule = 24:00 20 Surface analysis", "UTC time HH:MM"},
    {"schedule = 18.00 20 Surface analysis", "UTC time HH:MM"},
    {"schedule = 8:00 20 Surface analysis", "UTC time HH:MM"},
    {"schedule = 18:00 Surface analysis", "length in minutes"},
    {"schedule = 18:00 0 Surface analysis", "length in minutes"},
    {"schedule = 18:00 20", "title"},
    {"colour = blue", "unknown key \"colour\""},
    {"just words", "key = value"},
    {"[Unfinished", "name in brackets"},
    {"[ ]", "name in brackets"},
};

TEST(StationFile, EachLineIsTakenOrReportedWithItsNumber)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.line);
        const std::string text =
            "# stations\n[DWD Pinneberg]\nfrequency = 7880\n" + std::string(c.line) + "\nlines_per_minute = 60\n";
        const StationList list = ParseStations(text, "st.txt");
        ASSERT_EQ(list.stations.size(), 1u);
        if (c.line[0] != '[') { // the line after a bad one is still read
            EXPECT_EQ(list.stations[0].linesPerMinute, 60);
        }
        if (!c.problem) {
            EXPECT_TRUE(list.problems.empty()) << list.problems.front();
            continue;
        }
        ASSERT_FALSE(list.problems.empty());
        EXPECT_EQ(list.problems[0].rfind("st.txt:4: ", 0), 0u) << list.problems[0];
        EXPECT_NE(list.problems[0].find(c.problem), std::string::npos) << list.problems[0];
        EXPECT_NE(list.problems[0].find("line left out"), std::string::npos);
    }
}

TEST(StationFile, ReadsStationsWithTheirSettingsAndSlots)
{
    const StationList list = ParseStations("[DWD Pinneberg]\n"
                                           "call_sign = DDK3\n"
                                           "frequency = 3855 7880\n"
                                           "frequency = 13882.5\n"
                                           "tune = 7880\n"
                                           "schedule = 18:00 20 Surface analysis   # 00 UTC too\n"
                                           "schedule = 04:30 12 Sea state\n"
                                           "\n"
                                           "[ NOAA Boston ]\n"
                                           "call_sign = NMF\n"
                                           "frequency = 12750\n"
                                           "lines_per_minute = 60\n"
                                           "ioc = 288\n"
                                           "dial_offset = 0\n",
                                           "st.txt");
    ASSERT_TRUE(list.problems.empty()) << list.problems.front();
    ASSERT_EQ(list.stations.size(), 2u);
    const Station& dwd = list.stations[0];
    EXPECT_EQ(dwd.callSign, "DDK3");
    EXPECT_EQ(dwd.frequenciesKhz, (std::vector<double>{3855, 7880, 13882.5}));
    EXPECT_EQ(dwd.carrierKhz(), 7880);
    EXPECT_EQ(dwd.dialHz(), 7878100); // carrier less 1.9 kHz for upper sideband
    EXPECT_EQ(dwd.linesPerMinute, 120);
    EXPECT_EQ(dwd.ioc, 576);
    ASSERT_EQ(dwd.schedule.size(), 2u);
    EXPECT_EQ(dwd.schedule[0].minuteOfDay, 18 * 60);
    EXPECT_EQ(dwd.schedule[0].lengthMinutes, 20);
    EXPECT_EQ(dwd.schedule[0].title, "Surface analysis");
    EXPECT_EQ(dwd.schedule[1].minuteOfDay, 4 * 60 + 30);

    const Station* nmf = list.find("noaa boston");
    ASSERT_NE(nmf, nullptr);
    EXPECT_EQ(nmf->name, "NOAA Boston");
    EXPECT_EQ(nmf->carrierKhz(), 12750); // the first frequency when none is tuned
    EXPECT_EQ(nmf->dialHz(), 12750000);
    EXPECT_EQ(nmf->linesPerMinute, 60);
    EXPECT_EQ(nmf->ioc, 288);
}

TEST(StationFile, AStationRefusedTakesItsLinesWithIt)
{
    const StationList list = ParseStations("call_sign = XXX\n"
                                           "[A]\nfrequency = 7880\n"
                                           "[a]\nfrequency = 8000\n"
                                           "[B]\ntune = 9000\nfrequency = 8000\n",
                                           "st.txt");
    ASSERT_EQ(list.stations.size(), 2u);
    EXPECT_EQ(list.stations[0].frequenciesKhz, std::vector<double>{7880});
    ASSERT_EQ(list.problems.size(), 4u);
    EXPECT_NE(list.problems[0].find("st.txt:1: \"call_sign\" comes before any [station]"), std::string::npos);
    EXPECT_NE(list.problems[1].find("st.txt:4: the station a is already in the file"), std::string::npos);
    EXPECT_NE(list.problems[2].find("st.txt:5: belongs to a station that was left out"), std::string::npos);
    EXPECT_NE(list.problems[3].find("st.txt:6: B tunes to 9000 kHz, which is not among its frequencies"),
              std::string::npos);
}

TEST(StationFile, AMissingFileIsAnError)
{
    StationList list;
    std::string error;
    EXPECT_FALSE(ReadStationFile("/nonexistent/stations.txt", list, error));
    EXPECT_NE(error.find("/nonexistent/stations.txt cannot be read"), std::string::npos);
}

TEST(StationFile, TheShippedExampleReadsWithoutProblems)
{
    StationList list;
    std::string error;
    ASSERT_TRUE(ReadStationFile(KORVANEL_EXAMPLE_STATIONS, list, error)) << error;
    for (const std::string& p : list.problems)
        ADD_FAILURE() << p;
    EXPECT_GE(list.stations.size(), 3u);
    for (const Station& s : list.stations) {
        EXPECT_FALSE(s.callSign.empty()) << s.name;
        EXPECT_GT(s.dialHz(), 0) << s.name;
        EXPECT_FALSE(s.schedule.empty()) << s.name;
    }
}

TEST(StationFile, TextsOfTimesAndFrequencies)
{
    EXPECT_EQ(ParseTimeOfDay("00:00"), 0);
    EXPECT_EQ(ParseTimeOfDay("23:59"), 23 * 60 + 59);
    EXPECT_EQ(ParseTimeOfDay("23:60"), -1);
    EXPECT_EQ(TimeOfDayText(18 * 60 + 5), "18:05");
    EXPECT_EQ(KhzText(7880), "7880");
    EXPECT_EQ(KhzText(13882.5), "13882.5");
}

} // namespace
