// The test chart and PGM pictures: round trips, header forms, damaged files.
#include "modulator/wefax.h"

#include <gtest/gtest.h>

#include <algorithm>

using modulator::GreyImage;
using namespace std::string_literals;

TEST(TestChart, HasItsAreasAndIsTheSameEveryTime)
{
    GreyImage chart = modulator::MakeTestChart(1808, 600);
    ASSERT_EQ(chart.pixels.size(), 1808u * 600u);
    EXPECT_EQ(chart.pixels, modulator::MakeTestChart(1808, 600).pixels);
    auto at = [&](int x, int y) { return chart.pixels[static_cast<std::size_t>(y) * chart.width + x]; };
    // A black border, white inside it, and every grey of the ramp.
    for (int i = 0; i < 600; i += 50)
        EXPECT_TRUE(at(0, i) == 0 && at(1807, i) == 0);
    EXPECT_EQ(at(904, 0), 0);
    EXPECT_EQ(at(904, 599), 0);
    std::vector<bool> seen(256);
    for (std::uint8_t v : chart.pixels)
        seen[v] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);

    // Any size works, down to a single pixel; nothing for no size.
    for (auto [w, h] : {std::pair{1, 1}, {3, 200}, {904, 9}, {5000, 40}})
        EXPECT_EQ(modulator::MakeTestChart(w, h).pixels.size(), static_cast<std::size_t>(w) * h);
    EXPECT_TRUE(modulator::MakeTestChart(0, 10).pixels.empty());
}

TEST(DetailChart, HasGratingsOfOneAndTwoDotsAndText)
{
    GreyImage chart = modulator::MakeDetailChart(1808, 400);
    ASSERT_EQ(chart.pixels.size(), 1808u * 400u);
    EXPECT_EQ(chart.pixels, modulator::MakeDetailChart(1808, 400).pixels);
    auto at = [&](int x, int y) { return chart.pixels[static_cast<std::size_t>(y) * chart.width + x]; };
    // Across the top: one dot black, one white on the left; two and two on the right.
    for (int x = 100; x < 110; ++x) {
        EXPECT_NE(at(x, 40), at(x + 1, 40)) << x;
        EXPECT_EQ(at(2 * (x / 2) + 1000, 40), at(2 * (x / 2) + 1001, 40)) << x;
    }
    // Text: 5 x 7 dots, black and white only.
    int black = 0;
    for (int y = 240; y < 380; ++y)
        for (int x = 20; x < 1780; ++x) {
            EXPECT_TRUE(at(x, y) == 0 || at(x, y) == 255);
            black += at(x, y) == 0;
        }
    EXPECT_GT(black, 5000);
    EXPECT_TRUE(modulator::MakeDetailChart(0, 10).pixels.empty());
}

TEST(Pgm, RoundTripInMemoryAndOnDisk)
{
    GreyImage chart = modulator::MakeTestChart(301, 37);
    GreyImage back;
    std::string error;
    ASSERT_TRUE(modulator::DecodePgm(modulator::EncodePgm(chart), back, error)) << error;
    EXPECT_EQ(back.width, 301);
    EXPECT_EQ(back.height, 37);
    EXPECT_EQ(back.pixels, chart.pixels);

    std::string path = ::testing::TempDir() + "pgm_roundtrip.pgm";
    ASSERT_TRUE(modulator::WritePgm(path, chart));
    GreyImage read;
    ASSERT_TRUE(modulator::ReadPgm(path, read, error)) << error;
    EXPECT_EQ(read.pixels, chart.pixels);
    EXPECT_FALSE(modulator::ReadPgm(path + ".missing", read, error));
    EXPECT_EQ(error, "Cannot open the picture " + path + ".missing");
}

TEST(Pgm, HeaderFormsAndDamage)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string error; // empty: read, giving pixels
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"comments and spacing", std::string("P5 # made by hand\n2\t1\n# depth\n255\n") + "\x00\xff"s, "", {0, 255}},
        {"maxval 15 is scaled", std::string("P5\n3 1\n15\n") + "\x00\x07\x0f"s, "", {0, 119, 255}},
        {"16-bit samples", std::string("P5\n2 1\n65535\n") + "\xff\xff\x80\x00"s, "", {255, 128}},
        {"ascii PGM", "P2\n1 1\n255\n0\n", "The picture is not a binary PGM (P5) file", {}},
        {"not a picture", "hello", "The picture is not a binary PGM (P5) file", {}},
        {"no height", "P5\n4\n", "The PGM picture has a damaged header", {}},
        {"zero width", "P5\n0 4\n255\n", "The PGM picture has a damaged header", {}},
        {"huge width", "P5\n99999999 1\n255\n", "The PGM picture has a damaged header", {}},
        {"pixels missing", "P5\n4 4\n255\nabc", "The PGM picture is truncated", {}},
    };
    for (const Case& c : cases) {
        GreyImage g;
        std::string error;
        bool ok = modulator::DecodePgm(c.bytes, g, error);
        EXPECT_EQ(ok, c.error.empty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (ok) {
            EXPECT_EQ(g.pixels, c.pixels) << c.name;
        }
    }
}
