#include <gtest/gtest.h>

#include <memory>

#include "reception/timing.h"
#include "records/globals.h"

namespace {

struct Records : ::testing::Test {
    std::unique_ptr<SAVDATA> s = std::make_unique<SAVDATA>();
    std::unique_ptr<FAXDATA> x = std::make_unique<FAXDATA>();
    WINDATA w;
    void SetUp() override
    {
        SetDefaultSettings(*s);
        ps = s.get();
        px = x.get();
        w.usColour = 2;
        w.cBitCount = 1;
        w.usLinepels = 1102;
    }
    void TearDown() override
    {
        FreeLineBuffers();
        ps = nullptr;
        px = nullptr;
    }
};

TEST_F(Records, LineAndToneLimitsFollowRateAndLineRate)
{
    const struct {
        unsigned rate, lpm, pels;
        unsigned sampline, samppel, remain;
        int stopMin, stopMax, startMin, startMax;
        unsigned stopNum, startNum;
    } rows[] = {
        {22050, 120, 1102, 11025, 10, 5, 44, 55, 63, 88, 33, 22},
        {11025, 120, 1102, 5512, 5, 2, 22, 27, 31, 44, 33, 22},
        {44100, 60, 1102, 44100, 40, 20, 88, 110, 126, 176, 67, 45},
        {22050, 60, 1808, 22050, 12, 354, 44, 55, 63, 88, 67, 45},
    };
    for (const auto& r : rows) {
        s->usSamprate = static_cast<std::uint16_t>(r.rate);
        s->usLinesmin = static_cast<std::uint16_t>(r.lpm);
        s->usLinepels = static_cast<std::uint16_t>(r.pels);
        CalcSkewVars(&w);
        ResetReceptionFirstHalf(&w);
        EXPECT_EQ(x->usSampline, r.sampline) << r.rate << "/" << r.lpm;
        EXPECT_EQ(x->usSamppel, r.samppel);
        EXPECT_EQ(x->usSamppelRemain, r.remain);
        EXPECT_EQ(x->intStopMin, r.stopMin);
        EXPECT_EQ(x->intStopMax, r.stopMax);
        EXPECT_EQ(x->intStartMin, r.startMin);
        EXPECT_EQ(x->intStartMax, r.startMax);
        EXPECT_EQ(x->usStopNum, r.stopNum);
        EXPECT_EQ(x->usStartNum, r.startNum);
        EXPECT_EQ(x->flag, kPicture);
    }
}

TEST_F(Records, SkewCorrectionSplitsIntoWholeAndSingleSamples)
{
    const struct {
        std::int32_t X, Y;
        std::int16_t dir;
        int samplineDelta;
        std::int32_t skewx;
        unsigned skew, skewRemain;
    } rows[] = {
        {1000, 1000, 1, 0, 1000, 1, 0}, {2500, 1000, 1, 2, 500, 2, 0}, {2500, 1000, -1, -2, 500, 2, 0},
        {300, 1000, 1, 0, 300, 3, 100}, {0, 1000, 1, 0, 0, 0, 0}, // no drift left: no single-sample steps
        {3000, 1000, -1, -3, 0, 0, 0},                            // whole multiple: likewise
        {500, 0, 1, 0, 0, 0, 0},                                  // no line span: no correction, no division by zero
    };
    for (const auto& r : rows) {
        s->ptlSkew = {r.X, r.Y};
        s->sAdjDirection = r.dir;
        CalcSkewVars(&w);
        EXPECT_EQ(static_cast<int>(x->usSampline), 11025 + r.samplineDelta) << r.X << "/" << r.Y;
        EXPECT_EQ(x->lSkewx, r.skewx);
        EXPECT_EQ(x->usSkew, r.skew);
        EXPECT_EQ(x->usSkewRemain, r.skewRemain);
        EXPECT_EQ(x->intCcount, static_cast<std::int32_t>(r.skew));
        EXPECT_EQ(x->intCcountAdj, 0);
    }
}

TEST_F(Records, NoDirectionKeepsTheCorrectionCounters)
{
    x->lSkewx = 7;
    x->usSkew = 3;
    x->usSkewRemain = 2;
    x->intCcount = 5;
    x->intCcountAdj = 4;
    s->sAdjDirection = 0;
    s->ptlSkew = {300, 1000};
    CalcSkewVars(&w);
    EXPECT_EQ(x->usSampline, 11025);
    EXPECT_EQ(x->lSkewx, 7);
    EXPECT_EQ(x->usSkew, 3);
    EXPECT_EQ(x->usSkewRemain, 2);
    EXPECT_EQ(x->intCcount, 5);
    EXPECT_EQ(x->intCcountAdj, 4);
}

TEST_F(Records, GreyMappingAndLineBuffers)
{
    const struct {
        std::uint16_t colour;
        std::uint8_t bits;
        std::uint16_t pels;
        double ratio, subtr;
        std::size_t bytes;
    } rows[] = {
        {2, 1, 1102, 0.05, 1 + 95 * 0.05, 140}, // 138 packed + 1, padded row 140
        {16, 4, 1001, 0.4, 8 + 95 * 0.4, 504},  // 501 packed, padded row 504
        {256, 8, 1808, 6.4, 128 + 95 * 6.4, 1809},
    };
    for (const auto& r : rows) {
        w.usColour = r.colour;
        w.cBitCount = r.bits;
        w.usLinepels = r.pels;
        ResetReceptionFirstHalf(&w);
        ResetReceptionSecondHalf(&w);
        EXPECT_DOUBLE_EQ(x->dRatio, r.ratio);
        EXPECT_DOUBLE_EQ(x->dSubtr, r.subtr);
        ASSERT_NE(x->pszBuffer, nullptr);
        for (std::size_t i = 0; i < r.bytes; ++i)
            ASSERT_EQ(x->pszBuffer[i], 0) << i; // allocated and cleared over the whole row
    }
    s->usSampleBits = 16;
    ResetReceptionFirstHalf(&w);
    EXPECT_EQ(x->dHalfAmp, 32768.0);
    EXPECT_EQ(x->dZeroCentre, 0.0);
}

} // namespace
