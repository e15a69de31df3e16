// The command line: the run's sample format, folders and settings file, and
// the mistakes refused with a message.
#include <gtest/gtest.h>

#include "run/options.h"

namespace {

struct Parsed {
    bool ok;
    Options o;
    std::string error;
};

Parsed parse(std::vector<std::string> args)
{
    Parsed p{};
    p.ok = ParseOptions(args, p.o, p.error);
    return p;
}

TEST(OptionsTest, RawGivesRateAndSampleWidth)
{
    struct Case {
        const char* raw;
        std::uint32_t rate;
        std::uint16_t bits;
    } cases[] = {
        {"11025", 11025, 16}, {"22050:u8", 22050, 8}, {"44100:s16le", 44100, 16},
        {"8000", 8000, 16},   {"65535:u8", 65535, 8}, {"12000", 12000, 16}, // rtl_fm's usual rate
    };
    for (const Case& c : cases) {
        const Parsed p = parse({"--input", "-", "--raw", c.raw});
        ASSERT_TRUE(p.ok) << c.raw << ": " << p.error;
        EXPECT_EQ(p.o.rawRate, c.rate) << c.raw;
        EXPECT_EQ(p.o.rawBits, c.bits) << c.raw;
    }
    EXPECT_EQ(parse({"--input", "-"}).o.rawRate, 0u); // not raw unless asked
}

TEST(OptionsTest, MistakesAreRefusedWithAMessageThatHelps)
{
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--input", "-", "--raw", "96000"}, "8000 to 65535"},
        {{"--input", "-", "--raw", "3999"}, "8000 to 65535"},
        {{"--input", "-", "--raw", "11025:f32"}, "s16le"},
        {{"--input", "-", "--raw", "11025:"}, "s16le"},
        {{"--input", "-", "--raw", "fast"}, "as a number"},
        {{"--input", "-", "--raw", "-11025"}, "as a number"},
        {{"--input", "-", "--raw", "11025x"}, "as a number"},
        {{"--input", "-", "--raw"}, "needs a value"},
        {{"--raw", "11025"}, "--input"},
        {{"--demo", "--raw", "11025"}, "--input"},
        {{"--output-dir", ""}, "needs a name"},
        {{"--config"}, "needs a value"},
        {{"chart.BMP", "-x"}, "unknown option -x"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args.back();
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
}

TEST(OptionsTest, ArgumentsThatAreNotOptionsNamePictures)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> pictures;
        std::string input;
    } cases[] = {
        {{}, {}, ""},
        {{"a.BMP"}, {"a.BMP"}, ""},
        {{"--auto", "KORVEX/FAX on 2026-12-16 at 14-05.BMP", "/tmp/b.png"},
         {"KORVEX/FAX on 2026-12-16 at 14-05.BMP", "/tmp/b.png"},
         ""},
        // An option's value is not a picture; pictures may stand between options.
        {{"--input", "rec.wav", "a.BMP", "--auto", "b.BMP"}, {"a.BMP", "b.BMP"}, "rec.wav"},
        {{"--input", "-", "a.BMP"}, {"a.BMP"}, "-"},
        // After "--" every argument is a picture, whatever it begins with.
        {{"--", "-dash.BMP", "--auto"}, {"-dash.BMP", "--auto"}, ""},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.o.pictures, c.pictures) << c.args.size() << " arguments";
        EXPECT_EQ(p.o.input, c.input);
    }
    EXPECT_FALSE(parse({"--", "-dash.BMP", "--auto"}).o.autoMode);
}

TEST(OptionsTest, PlacesForAService)
{
    const Parsed p = parse({"--output-dir", "/srv/wefax", "--config", "/etc/korvanel/korvanel.ini"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.outputDir, "/srv/wefax");
    EXPECT_EQ(p.o.config, "/etc/korvanel/korvanel.ini");
}

} // namespace
