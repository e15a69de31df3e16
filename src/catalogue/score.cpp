#include "catalogue/score.h"

#include <algorithm>
#include <cmath>

namespace catalogue {

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Straight from 0 at lo to 1 at hi.
double ramp(double v, double lo, double hi)
{
    return clamp01((v - lo) / (hi - lo));
}

double correlation(const std::uint8_t* a, const std::uint8_t* b, unsigned n)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (unsigned i = 0; i < n; ++i) {
        const double x = a[i], y = b[i];
        sa += x;
        sb += y;
        saa += x * x;
        sbb += y * y;
        sab += x * y;
    }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // Flat rows (a white margin, a black bar): alike when their levels are.
    constexpr double kFlat = 4.0; // a variance of 2 levels per dot and under
    if (va < kFlat * n || vb < kFlat * n)
        return std::abs(sa - sb) / n < 16.0 ? 1.0 : 0.0;
    return (sab - sa * sb / n) / std::sqrt(va * vb);
}

} // namespace

double RowStructure(const GreyImage& img)
{
    if (img.height < 2 || img.width == 0)
        return 0.0;
    double sum = 0.0;
    for (unsigned y = 0; y + 1 < img.height; ++y)
        sum += correlation(img.row(y), img.row(y + 1), img.width);
    return sum / (img.height - 1);
}

ScoreInputs ScoreInputsFrom(const JsonValue& d)
{
    ScoreInputs in;
    in.snrDb = d.numberAt("snr_db");
    if (const auto phasing = d.textAt("phasing"))
        in.phasingFound = *phasing == "found";
    in.slantResidual = d.numberAt("slant_residual_dots_per_100_lines");
    in.rowsRepaired = d.numberAt("rows_repaired");
    if (const auto rows = d.numberAt("rows"))
        in.rows = static_cast<unsigned>(std::max(0.0, *rows));
    // The length a schedule gives: in rows, or in minutes at the picture's line rate.
    if (const auto expected = d.numberAt("expected_rows"); expected && *expected > 0)
        in.expectedRows = static_cast<unsigned>(*expected);
    else if (const auto minutes = d.numberAt("length_minutes"), lpm = d.numberAt("lines_per_minute");
             minutes && lpm && *minutes > 0 && *lpm > 0)
        in.expectedRows = static_cast<unsigned>(*minutes * *lpm);
    if (const JsonValue* series = d.find("snr_rows"))
        if (const JsonValue* db = series->find("db"); db && db->kind == JsonValue::Kind::kArray)
            for (const JsonValue& v : db->items)
                if (v.kind == JsonValue::Kind::kNumber)
                    in.snrRowsDb.push_back(v.number);
    return in;
}

QualityScore ComputeScore(const ScoreInputs& in)
{
    QualityScore s;
    auto add = [&](const char* name, double measured, double share, double weight) {
        s.parts.push_back({name, measured, clamp01(share), weight});
    };
    // The signal: 0 dB and under is unreadable, 20 dB and over is clean.
    if (in.snrDb)
        add("snr", *in.snrDb, ramp(*in.snrDb, 0.0, 20.0), 25);
    // A forced start may have the picture split at the wrong place.
    if (in.phasingFound)
        add("phasing", *in.phasingFound ? 1 : 0, *in.phasingFound ? 1.0 : 0.4, 10);
    // Rows lost in fades, by the SNR along the picture or by the rows repaired;
    // a third of the picture lost leaves nothing of this part.
    std::optional<double> lost;
    if (!in.snrRowsDb.empty()) {
        const auto faded =
            std::count_if(in.snrRowsDb.begin(), in.snrRowsDb.end(), [](double db) { return db < kFadedBelowDb; });
        lost = static_cast<double>(faded) / static_cast<double>(in.snrRowsDb.size());
    }
    if (in.rowsRepaired && in.rows > 0)
        lost = std::max(lost.value_or(0.0), *in.rowsRepaired / in.rows);
    if (lost)
        add("fades", *lost, 1.0 - 3.0 * *lost, 20);
    if (in.rowStructure)
        add("structure", *in.rowStructure, ramp(*in.rowStructure, 0.2, 0.8), 30);
    if (in.slantResidual)
        add("slant", *in.slantResidual, 1.0 - std::abs(*in.slantResidual) / 10.0, 5);
    // Rows received against the length expected: a half chart after a missed
    // stop. A schedule's length holds the start tone, phasing and stop too:
    // 10% short and 10% long count as whole.
    if (in.expectedRows && in.rows > 0) {
        const double ratio = static_cast<double>(in.rows) / *in.expectedRows;
        add("length", ratio, ratio <= 1.1 ? ratio / 0.9 : 1.1 / ratio, 15);
    }
    double sum = 0.0, weights = 0.0;
    for (const ScorePart& p : s.parts) {
        sum += p.share * p.weight;
        weights += p.weight;
    }
    double total = weights > 0.0 ? sum / weights : 0.0;
    // Noise scores well on nothing that matters: without structure only a
    // quarter of the total remains.
    if (in.rowStructure)
        total *= 0.25 + 0.75 * ramp(*in.rowStructure, 0.2, 0.8);
    s.total = static_cast<int>(std::lround(100.0 * total));
    return s;
}

std::string ScoreJson(const QualityScore& s)
{
    std::string out = "{\"score\": " + std::to_string(s.total) + ", \"parts\": [";
    for (std::size_t i = 0; i < s.parts.size(); ++i) {
        const ScorePart& p = s.parts[i];
        out += i ? ", " : "";
        out += "{\"name\": " + JsonQuote(p.name) + ", \"measured\": " + JsonNumber(p.measured) +
               ", \"share\": " + JsonNumber(p.share) + ", \"weight\": " + JsonNumber(p.weight) + "}";
    }
    return out + "]}";
}

std::string DescribeScore(const QualityScore& s)
{
    std::string out;
    for (const ScorePart& p : s.parts) {
        out += out.empty() ? "" : ", ";
        out += p.name + " " + JsonNumber(p.measured) + " (" + JsonNumber(p.share) + ")";
    }
    return out;
}

} // namespace catalogue
