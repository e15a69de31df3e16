// Writing the picture: pixel packing, rows, cuts, line timing and the end of
// a full picture.
#include "demod_fixture.h"

namespace {

using namespace demodtest;
using platform::makeLong;

struct LineOutTest : DemodFixture {
    void Pixel(std::uint8_t shade)
    {
        x->cShade = shade;
        SampleFreq(w.get(), poster);
    }
    // Sample index (from 1) at which each line ends, feeding silence in state 9.
    std::vector<long> LineEnds(long samples)
    {
        std::vector<long> ends;
        const std::int16_t zero = 0;
        std::int32_t row = w->rcnt;
        for (long i = 1; i <= samples; ++i) {
            ProcessSamples16(&zero, 1, w.get(), poster);
            if (w->rcnt != row) {
                ends.push_back(i);
                row = w->rcnt;
            }
        }
        return ends;
    }
};

TEST_F(LineOutTest, PixelBitPositions)
{
    const struct {
        unsigned colours;
        std::int32_t column;
        std::uint8_t shade;
        std::size_t byte;
        std::uint8_t value;
    } rows[] = {
        {2, 0, 1, 0, 0x80},    {2, 9, 1, 1, 0x40},    {2, 7, 1, 0, 0x01},      {16, 0, 0xA, 0, 0xA0},
        {16, 1, 0xA, 0, 0x0A}, {16, 5, 0xF, 2, 0x0F}, {256, 3, 0xC5, 3, 0xC5},
    };
    for (const auto& r : rows) {
        Setup({.colours = r.colours});
        w->ccnt = r.column;
        Pixel(r.shade);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(x->pszBuffer[i], i == r.byte ? r.value : 0) << r.colours << " column " << r.column;
        EXPECT_EQ(w->ccnt, r.column + 1);
    }
}

TEST_F(LineOutTest, FullPictureEndsAfterRowTwo)
{
    Setup({.pels = 8, .maxlines = 2000});
    w->fPicyUnfolding = 1;
    int lines = 0;
    while (x->flag == kPicture && lines < 3000) {
        for (int c = 0; c < 8; ++c)
            Pixel(static_cast<std::uint8_t>(w->rcnt & 0xFF));
        ++lines;
    }
    EXPECT_EQ(lines, 1999);
    EXPECT_EQ(x->flag, kStartSearchEntry);
    EXPECT_EQ(w->fPicyUnfolding.load(), 0u);
    EXPECT_EQ(poster.posted, (std::vector<Posted>{{kMain, platform::WM_COMMAND, CMD_PICTURE_END, 0}}));
    EXPECT_EQ(bitmap->pixel(7, 2000), 2000 & 0xFF);
    EXPECT_EQ(bitmap->pixel(0, 2), 2);
    EXPECT_EQ(bitmap->pixel(0, 1), 0); // never written
    EXPECT_EQ(x->pszBuffer[0], 0);     // cleared at every line end
}

TEST_F(LineOutTest, AlignmentCuts)
{
    const struct {
        std::uint16_t realign, firstdot;
        int cutAt;
        platform::MParam mp2; // 0: no cut
        std::int32_t rcntAfter;
    } rows[] = {
        {0, 0, 8, 0, 1499},               // 0 never cuts
        {5, 0, 5, makeLong(5, 0), 1499},  // cut, the rows follow on
        {5, 10, 5, makeLong(5, 1), 1500}, // left of the offset: line saved, a row added
        {9, 0, 8, 0, 1499},               // beyond the line: never reached
    };
    for (const auto& r : rows) {
        Setup({.pels = 8});
        w->rcnt = 1500;
        w->usRealign = r.realign;
        w->usFirstdot = r.firstdot;
        int pixels = 0;
        do {
            Pixel(static_cast<std::uint8_t>(pixels + 1));
            ++pixels;
        } while (w->ccnt != 0 && pixels < 20);
        EXPECT_EQ(pixels, r.cutAt) << r.realign;
        EXPECT_EQ(w->rcnt, r.rcntAfter) << r.realign;
        EXPECT_EQ(bitmap->pixel(0, 1500), 1); // the cut line is written as a row all the same
        if (r.mp2 != 0) {
            EXPECT_EQ(poster.posted, (std::vector<Posted>{{kMain, WM_REALIGN_ROWS, makeLong(1500, r.realign), r.mp2}}));
            EXPECT_EQ(w->usRealign.load(), 0);
        } else {
            EXPECT_TRUE(poster.posted.empty());
        }
        if (r.firstdot > r.realign) {
            EXPECT_EQ(x->pszSaveBuffer[0], 1);
            EXPECT_EQ(x->pszSaveBuffer[4], 5);
        }
    }
}

TEST_F(LineOutTest, SkewChangeTakesEffectAtItsRow)
{
    const struct {
        PointL slant;
        std::int32_t rcnt;
        platform::MParam mp1, mp2;
        std::int32_t rcntAfter;
    } rows[] = {
        // ((2000 - 1000 + 1) * 30) / 100 = 300 pixels, no whole line.
        {{30, 100}, 1000, makeLong(1000, 300), makeLong(0, 0), 999},
        // -3003 pixels: one whole line the other way, the line saved and a row added.
        {{-300, 100}, 1000, makeLong(1000, static_cast<std::uint16_t>(-3003)), makeLong(1, 1), 1000},
        // 20020 pixels: 11 whole lines of 1808.
        {{200, 10}, 1000, makeLong(1000, 20020), makeLong(11, 0), 1000 - 11 - 1},
        {{5, 0}, 1000, makeLong(1000, 0), makeLong(0, 0), 999}, // a flat skew line: no offset
    };
    for (const auto& r : rows) {
        Setup({});
        w->ptlSkewPel = r.slant;
        w->rcnt = r.rcnt;
        w->ccnt = 99;
        w->usRealign = 100;
        x->fChangeSkew = 1;
        x->usSkewRcnt = static_cast<std::uint16_t>(r.rcnt);
        x->intScount = 77;
        Pixel(1);
        EXPECT_EQ(poster.posted, (std::vector<Posted>{{kMain, WM_SKEW_PICTURE, r.mp1, r.mp2}}));
        EXPECT_EQ(w->rcnt, r.rcntAfter);
        EXPECT_EQ(x->fChangeSkew, 0u); // the timing was made anew
        EXPECT_EQ(x->intScount, x->usSamppel);
        EXPECT_EQ(w->usRealign.load(), 0);
    }
    // Before its row, the line is only cut at the column, which stays.
    Setup({});
    w->rcnt = 1001;
    w->ccnt = 99;
    w->usRealign = 100;
    x->fChangeSkew = 1;
    x->usSkewRcnt = 1000;
    Pixel(1);
    EXPECT_TRUE(poster.posted.empty());
    EXPECT_EQ(w->rcnt, 1000);
    EXPECT_EQ(w->usRealign.load(), 100);
}

TEST_F(LineOutTest, LineLengthFollowsRateSkewAndTheDroppedFraction)
{
    // Over 150 lines every line end lies within 1.5 samples of k times the
    // exact line length: usSampline's fraction and the user's drift are both
    // carried, each lagging by less than a sample.
    const struct {
        unsigned rate, lpm, pels;
        PointL skew;
        std::int16_t dir;
        double perLine;
    } rows[] = {
        {11025, 120, 1808, {0, 0}, 0, 5512.5},        {22050, 120, 1808, {0, 0}, 0, 11025.0},
        {44100, 120, 1808, {0, 0}, 0, 22050.0},       {11025, 90, 1808, {0, 0}, 0, 7350.0},
        {11025, 60, 904, {0, 0}, 0, 11025.0},         {11025, 120, 1808, {300, 1000}, 1, 5512.8},
        {11025, 120, 1808, {2500, 1000}, -1, 5510.0}, {22050, 120, 1102, {300, 1000}, -1, 11024.7},
    };
    for (const auto& r : rows) {
        Setup({.rate = r.rate, .lpm = r.lpm, .pels = r.pels});
        s->ptlSkew = r.skew;
        s->sAdjDirection = r.dir;
        CalcSkewVars(w.get());
        const auto ends = LineEnds(static_cast<long>(151 * r.perLine) + 10);
        ASSERT_GE(ends.size(), 151u) << r.rate << "/" << r.lpm;
        for (std::size_t k = 1; k <= 150; ++k)
            ASSERT_NEAR(ends[k] - ends[0], k * r.perLine, 1.5) << r.rate << "/" << r.lpm << " line " << k;
    }
}

TEST_F(LineOutTest, OneSamplePixelsShortenedByTheDrift)
{
    // 11025 pixels in 11025 samples: every pixel is one sample. A drift of one
    // sample every line ends the shortened first pixel at once.
    const struct {
        std::int16_t dir;
        long perLine;
    } rows[] = {{-1, 11024}, {1, 11026}, {0, 11025}};
    for (const auto& r : rows) {
        Setup({.pels = 11025, .maxlines = 20});
        s->ptlSkew = {1000, 1000};
        s->sAdjDirection = r.dir;
        CalcSkewVars(w.get());
        ASSERT_EQ(x->usSamppel, 1);
        const auto ends = LineEnds(8 * 11030);
        ASSERT_GE(ends.size(), 7u) << r.dir;
        for (std::size_t k = 1; k < 7; ++k)
            EXPECT_EQ(ends[k] - ends[k - 1], r.perLine) << r.dir;
    }
}

} // namespace
