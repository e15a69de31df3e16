// The description reader: what the writer writes reads back, and damaged
// text is refused with where it went wrong.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/json.h"
#include "picture/metadata.h"

namespace {

using catalogue::JsonValue;

TEST(Json, ReadsWhatTheDescriptionWriterWrites)
{
    PictureMetadata m;
    m.picture = "FAX on 2026-12-16 at 04-10.BMP";
    m.start = 1797386400;
    m.linesPerMinute = 120;
    m.ioc = 576;
    m.snrDb = 18.25;
    m.phasing = true;
    m.tones = {{"start", 300}};
    m.snrRowsEvery = 8;
    m.snrRowsDb = {20.5, -3, NAN};
    m.extra = {{"quality", "{\"score\": 71}"}};
    JsonValue d;
    std::string error;
    ASSERT_TRUE(catalogue::ParseJson(MetadataJson(m), d, error)) << error;
    EXPECT_EQ(d.textAt("picture"), m.picture);
    EXPECT_EQ(d.numberAt("snr_db"), 18.25);
    EXPECT_EQ(d.find("tones_hz")->numberAt("start"), 300);
    const JsonValue* rows = d.find("snr_rows");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->numberAt("every"), 8);
    ASSERT_EQ(rows->find("db")->items.size(), 3u);
    EXPECT_EQ(rows->find("db")->items[1].number, -3);
    EXPECT_EQ(rows->find("db")->items[2].kind, JsonValue::Kind::kNull);
    EXPECT_EQ(d.find("quality")->numberAt("score"), 71);
}

TEST(Json, RefusesDamagedText)
{
    const char* bad[] = {
        "",       "{", "{\"a\": }", "{\"a\": 1,}", "[1 2]", "{\"a\": \"x}", "{\"a\": 1} x", "nul", "{\"a\": 1e999}",
        "\"\\q\""};
    for (const char* text : bad) {
        JsonValue v;
        std::string error;
        EXPECT_FALSE(catalogue::ParseJson(text, v, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    JsonValue v;
    std::string error;
    ASSERT_TRUE(catalogue::ParseJson(R"({"t": "a\u00e9\ud83d\ude00\"", "n": [true, false, null, -1.5e2]})", v, error));
    EXPECT_EQ(v.textAt("t"), "a\xc3\xa9\xf0\x9f\x98\x80\"");
    EXPECT_EQ(v.find("n")->items[3].number, -150);
}

} // namespace
