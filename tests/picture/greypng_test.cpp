// Grey PNG through libpng: what is written reads back dot for dot as 8-bit
// grey, and a damaged or foreign file is refused with a reason.
#include <gtest/gtest.h>

#include "picture/greypng.h"

namespace {

GreyImage Ramp(unsigned w, unsigned h)
{
    GreyImage g{w, h, {}};
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            g.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF));
    return g;
}

TEST(GreyPng, RoundTripsAsEightBitGrey)
{
    for (const auto& [w, h] : {std::pair{1u, 1u}, {1808u, 3u}, {37u, 41u}}) {
        const GreyImage sent = Ramp(w, h);
        const std::vector<std::uint8_t> file = EncodeGreyPng(sent);
        ASSERT_GT(file.size(), 33u);
        // IHDR: colour type 0 (grey), depth 8.
        EXPECT_EQ(file[24], 8);
        EXPECT_EQ(file[25], 0);
        GreyImage got;
        std::string error;
        ASSERT_TRUE(DecodeGreyPng(file.data(), file.size(), got, error)) << error;
        EXPECT_EQ(got.width, w);
        EXPECT_EQ(got.height, h);
        EXPECT_EQ(got.pixels, sent.pixels);
    }
    EXPECT_TRUE(EncodeGreyPng(GreyImage{}).empty());
}

TEST(GreyPng, RefusesWhatIsNoWholePng)
{
    const std::vector<std::uint8_t> good = EncodeGreyPng(Ramp(64, 64));
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 8),
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
    };
    for (const auto& file : bad) {
        GreyImage got;
        std::string error;
        EXPECT_FALSE(DecodeGreyPng(file.data(), file.size(), got, error)) << file.size();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
