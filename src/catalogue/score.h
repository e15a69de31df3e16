// A picture's quality, 0 to 100, from what the receiver measured and from the
// picture itself. Each part is a share from 0 (worst) to 1 (best) with a
// weight; parts not measured leave the weighted mean, and a picture without
// structure from row to row (noise) keeps only a fraction of its total.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/json.h"
#include "picture/greypng.h"

namespace catalogue {

struct ScoreInputs {
    std::optional<double> snrDb;         // signal-to-noise ratio over the phasing
    std::optional<bool> phasingFound;    // false: the start was forced
    std::optional<double> slantResidual; // dots per 100 lines left after correction
    std::vector<double> snrRowsDb;       // the SNR along the picture, band by band
    std::optional<double> rowsRepaired;  // rows the receiver had to make up
    std::optional<double> rowStructure;  // mean correlation of consecutive rows, -1..1
    unsigned rows = 0;
    std::optional<unsigned> expectedRows; // the length a schedule gives (expected_rows, or length_minutes)
};

struct ScorePart {
    std::string name;
    double measured = 0.0; // in the part's own unit
    double share = 0.0;    // 0..1
    double weight = 0.0;
};

struct QualityScore {
    int total = 0;
    std::vector<ScorePart> parts;
};

// A band of rows whose SNR is under this is counted lost in a fade.
constexpr double kFadedBelowDb = 3.0;

// The mean correlation of each row with the next: near 1 for charts, near 0
// for noise. Rows without contrast count as matching when their levels do.
double RowStructure(const GreyImage& img);

// The receiver's figures as a description gives them.
ScoreInputs ScoreInputsFrom(const JsonValue& description);

QualityScore ComputeScore(const ScoreInputs& in);

// {"score": N, "parts": [{"name": ..., "measured": ..., "share": ..., "weight": ...}, ...]}
std::string ScoreJson(const QualityScore& s);

// The parts in words for people: "snr 18.5 (0.74), ...".
std::string DescribeScore(const QualityScore& s);

} // namespace catalogue
