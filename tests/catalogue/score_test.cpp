// The score on charts sent by the modulator and received offline: a clean
// chart, one at 10 dB, one torn by fades and one of noise rank in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "catalogue/score.h"
#include "modulator/wefax.h"
#include "offline_receiver.h"

namespace {

struct Case {
    const char* name;
    double snr, fading;
    bool noise; // the picture sent is noise
};

GreyImage GreyOf(const Plane& p, unsigned colours)
{
    GreyImage g;
    g.width = static_cast<unsigned>(p.width);
    g.height = static_cast<unsigned>(p.height);
    g.pixels.resize(p.v.size());
    for (std::size_t i = 0; i < p.v.size(); ++i)
        g.pixels[i] = static_cast<std::uint8_t>(std::clamp(p.v[i] * 255.0f / (colours - 1), 0.0f, 255.0f));
    return g;
}

catalogue::QualityScore Receive(const Case& c, int rows, OfflineResult& got)
{
    modulator::GreyImage chart = modulator::MakeTestChart(1808, rows);
    if (c.noise) {
        std::uint32_t seed = 12345;
        for (auto& px : chart.pixels) {
            seed = seed * 1664525u + 1013904223u;
            px = static_cast<std::uint8_t>(seed >> 24);
        }
    }
    modulator::WefaxParams p;
    p.sampleRate = 11025;
    p.width = chart.width;
    p.snrDb = c.snr;
    p.fadingHz = c.fading;
    p.delayMs = c.fading > 0 ? 2 : 1;
    p.stopSeconds = 3;
    p.seed = 7;
    OfflineSetup setup;
    setup.rate = 11025;
    got = ReceiveOffline(modulator::ToSampleBytes(modulator::ModulateWefax(chart, p), 16), setup);
    catalogue::ScoreInputs in;
    if (std::isfinite(got.quality.dSnrDb))
        in.snrDb = got.quality.dSnrDb;
    in.phasingFound = got.quality.fPhasingFound;
    in.snrRowsDb = got.quality.snrRowsDb;
    in.rows = static_cast<unsigned>(got.rows);
    in.rowStructure = catalogue::RowStructure(GreyOf(got.picture, setup.colours));
    return catalogue::ComputeScore(in);
}

TEST(QualityScore, RanksCleanAboveTenDecibelsAboveFadedAboveNoise)
{
    const Case cases[] = {
        {"clean", INFINITY, 0, false},
        {"10 dB", 10, 0, false},
        {"faded", 10, 1.0, false},
        {"noise", INFINITY, 0, true},
    };
    int last = 101;
    for (const Case& c : cases) {
        OfflineResult got;
        const catalogue::QualityScore s = Receive(c, 160, got);
        ASSERT_GT(got.rows, 100) << c.name;
        // Every band of rows has its SNR.
        EXPECT_EQ(got.quality.snrRowsEvery, 8u) << c.name;
        EXPECT_GE(got.quality.snrRowsDb.size(), static_cast<std::size_t>(got.rows / 8 - 1)) << c.name;
        std::string parts;
        for (const auto& p : s.parts)
            parts += " " + p.name + "=" + std::to_string(p.measured) + "/" + std::to_string(p.share);
        std::printf("%-6s score %3d:%s\n", c.name, s.total, parts.c_str());
        EXPECT_LT(s.total, last) << c.name << parts;
        last = s.total;
    }
}

TEST(QualityScore, PartsNotMeasuredLeaveTheMean)
{
    catalogue::ScoreInputs in;
    in.snrDb = 20;
    in.phasingFound = true;
    EXPECT_EQ(catalogue::ComputeScore(in).total, 100);
    // A half chart against the length a schedule expects.
    in.rows = 600;
    in.expectedRows = 1200;
    const auto half = catalogue::ComputeScore(in);
    EXPECT_LT(half.total, 100);
    EXPECT_EQ(half.parts.back().name, "length");
    EXPECT_NEAR(half.parts.back().share, 0.5 / 0.9, 1e-9);
    // The length from a schedule's minutes: 10 minutes at 120 lines, 1150 rows received.
    catalogue::JsonValue d;
    std::string error;
    ASSERT_TRUE(catalogue::ParseJson(
        R"({"rows": 1150, "lines_per_minute": 120, "length_minutes": 10, "slant_residual_dots_per_100_lines": -2,
            "rows_repaired": 23})",
        d, error));
    const catalogue::ScoreInputs read = catalogue::ScoreInputsFrom(d);
    EXPECT_EQ(read.expectedRows, 1200u);
    EXPECT_EQ(read.slantResidual, -2);
    EXPECT_EQ(read.rowsRepaired, 23);
    const auto full = catalogue::ComputeScore(read);
    EXPECT_EQ(full.parts.back().name, "length");
    EXPECT_DOUBLE_EQ(full.parts.back().share, 1.0);
    // Rows the receiver repaired count as lost.
    catalogue::ScoreInputs repaired = in;
    repaired.expectedRows.reset();
    repaired.rowsRepaired = 100;
    EXPECT_LT(catalogue::ComputeScore(repaired).total, 100);
}

TEST(QualityScore, RowStructureTellsAChartFromNoise)
{
    GreyImage stripes{64, 32, {}}, noise{64, 32, {}}, blank{64, 32, {}};
    std::uint32_t seed = 1;
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            stripes.pixels.push_back(x % 8 < 4 ? 0 : 255);
            seed = seed * 1664525u + 1013904223u;
            noise.pixels.push_back(static_cast<std::uint8_t>(seed >> 24));
            blank.pixels.push_back(255);
        }
    EXPECT_GT(catalogue::RowStructure(stripes), 0.99);
    EXPECT_LT(std::abs(catalogue::RowStructure(noise)), 0.2);
    EXPECT_DOUBLE_EQ(catalogue::RowStructure(blank), 1.0);
}

} // namespace
