// The JSON description beside a saved picture: its text, its name, and its
// atomic write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "picture/metadata.h"
#include "picture_fixtures.h"

namespace {

PictureMetadata fullRecord()
{
    PictureMetadata m;
    m.picture = "FAX on 2026-12-16 at 14-05.BMP";
    m.start = 1797429900; // 2026-12-16 14:05:00 UTC
    m.linesPerMinute = 120;
    m.ioc = 576;
    m.dotsPerLine = 1808;
    m.greyLevels = 64;
    m.rows = 600;
    m.sampleRate = 11025;
    m.frontEnd = "robust";
    m.phasing = true;
    m.snrDb = 23.456;
    m.slant = -0.5;
    m.bandwidthHz = 4000;
    m.rowsRepaired = 12;
    m.carrierHz = 1200.25;
    m.slantResidual = 0.25;
    m.lineRate = "detected";
    m.tones = {{"start", 300.0}, {"black", 1501.25}, {"white", 2300.0}};
    return m;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MetadataTest, FullRecordInFixedOrder)
{
    EXPECT_EQ(MetadataJson(fullRecord()), "{\n"
                                          "  \"picture\": \"FAX on 2026-12-16 at 14-05.BMP\",\n"
                                          "  \"start\": \"2026-12-16T14:05:00Z\",\n"
                                          "  \"lines_per_minute\": 120,\n"
                                          "  \"line_rate\": \"detected\",\n"
                                          "  \"ioc\": 576,\n"
                                          "  \"dots_per_line\": 1808,\n"
                                          "  \"grey_levels\": 64,\n"
                                          "  \"rows\": 600,\n"
                                          "  \"sample_rate\": 11025,\n"
                                          "  \"front_end\": \"robust\",\n"
                                          "  \"phasing\": \"found\",\n"
                                          "  \"snr_db\": 23.46,\n"
                                          "  \"slant_dots_per_100_lines\": -0.5,\n"
                                          "  \"slant_residual_dots_per_100_lines\": 0.25,\n"
                                          "  \"bandwidth_hz\": 4000,\n"
                                          "  \"rows_repaired\": 12,\n"
                                          "  \"carrier_hz\": 1200.25,\n"
                                          "  \"tones_hz\": {\"start\": 300, \"black\": 1501.25, \"white\": 2300}\n"
                                          "}\n");
}

TEST(MetadataTest, UnknownFiguresAreLeftOutAndForcedPhasingSaysSo)
{
    PictureMetadata m = fullRecord();
    m.ioc = 0;
    m.frontEnd.clear();
    m.snrDb.reset();
    m.slant.reset();
    m.bandwidthHz.reset();
    m.rowsRepaired.reset();
    m.carrierHz.reset();
    m.slantResidual.reset();
    m.lineRate.clear();
    m.tones.clear();
    m.phasing = false;
    const std::string json = MetadataJson(m);
    for (const char* absent :
         {"ioc", "line_rate", "front_end", "snr_db", "slant", "bandwidth", "rows_repaired", "carrier", "tones_hz"})
        EXPECT_EQ(json.find(absent), std::string::npos) << absent;
    EXPECT_NE(json.find("\"phasing\": \"forced\"\n}"), std::string::npos) << json;
    m.phasing.reset();
    EXPECT_EQ(MetadataJson(m).find("phasing"), std::string::npos);
}

TEST(MetadataTest, AStationsPictureCarriesItsStationTitleAndSlot)
{
    PictureMetadata m = fullRecord();
    m.station = "DWD Pinneberg";
    m.callSign = "DDK3";
    m.frequencyKhz = 13882.5;
    m.title = "Surface analysis";
    m.slot = m.start - 5 * 60;
    const std::string json = MetadataJson(m);
    EXPECT_NE(json.find("\"tones_hz\": {\"start\": 300, \"black\": 1501.25, \"white\": 2300},\n"
                        "  \"station\": \"DWD Pinneberg\",\n"
                        "  \"call_sign\": \"DDK3\",\n"
                        "  \"frequency_khz\": 13882.5,\n"
                        "  \"title\": \"Surface analysis\",\n"
                        "  \"slot\": \"2026-12-16T14:00:00Z\"\n}\n"),
              std::string::npos)
        << json;
    // Between slots: the station last tuned, no title or slot.
    m.title.clear();
    m.slot = 0;
    EXPECT_EQ(MetadataJson(m).find("title"), std::string::npos);
    EXPECT_EQ(MetadataJson(m).find("slot"), std::string::npos);
}

TEST(MetadataTest, NamesAreValidJsonStrings)
{
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"a \"quoted\" \\ name", "\"a \\\"quoted\\\" \\\\ name\""},
        {"tab\there\n", "\"tab\\u0009here\\u000a\""},
        {"Wetterkarte \xC3\xBC\xE2\x82\xAC", "\"Wetterkarte \xC3\xBC\xE2\x82\xAC\""}, // kept as UTF-8
        {"bad \xFF byte \xC3", "\"bad \\ufffd byte \\ufffd\""},                       // not UTF-8
    };
    for (const Case& c : cases) {
        PictureMetadata m;
        m.picture = c.name;
        EXPECT_NE(MetadataJson(m).find("\"picture\": " + c.expected + ",\n"), std::string::npos) << c.expected;
    }
}

TEST(MetadataTest, PathReplacesTheExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/d/KORVEX/FAX on 2026-12-16 at 14-05.BMP", "/d/KORVEX/FAX on 2026-12-16 at 14-05.json"},
        {"/d/FAX on 2026-12-16 at 14-05 (2).BMP", "/d/FAX on 2026-12-16 at 14-05 (2).json"},
        {"/d.x/chart", "/d.x/chart.json"},
        {"/d/.hidden", "/d/.hidden.json"},
        {"chart.png", "chart.json"},
    };
    for (const auto& [picture, json] : cases)
        EXPECT_EQ(MetadataPathFor(picture), json);
}

TEST(MetadataTest, WrittenWholeBesideThePictureWithNoTemporaryLeft)
{
    picture_test::ScratchDir dir;
    const std::string picture = dir.path() + "/FAX on 2026-12-16 at 14-05.BMP";
    const std::string json = dir.path() + "/FAX on 2026-12-16 at 14-05.json";
    {
        std::ofstream(json) << "an older, longer description of another picture";
    }
    ASSERT_EQ(WriteMetadata(picture, fullRecord()), 0);
    EXPECT_EQ(readFile(json), MetadataJson(fullRecord()));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"FAX on 2026-12-16 at 14-05.json"});

    EXPECT_EQ(WriteMetadata(dir.path() + "/missing/chart.BMP", fullRecord()), ENOENT);
}

} // namespace
