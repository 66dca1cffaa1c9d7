#include "power_curve_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A row is read from 1.05 x the lowest threshold (-40 dB) up to its limit.
constexpr double kLow = 0.0105;
// Just above threshold, where the fixed rows boost the most.
constexpr double kBottomHigh = 0.05;
constexpr int kGrid = 20000;

constexpr int kFixedRows[] = {0, 9, 29, 98};

bool isFixed(int row) { return std::find(std::begin(kFixedRows), std::end(kFixedRows), row) != std::end(kFixedRows); }

double ratioOf(int row) { return 1.1 + 0.1 * row; }

// The engine's own evaluation: Horner's rule in double.
double evaluate(const double* p, double x) {
    double y = p[8];
    for (int k = 7; k >= 0; --k) y = y * x + p[k];
    return y;
}

double levelAt(double low, double high, int j) { return low * std::pow(high / low, static_cast<double>(j) / (kGrid - 1)); }

// Largest |20 log10(poly(x) / x^(1/r))| on a dense log-spaced grid over [low, high].
double maxDbError(int row, double low, double high) {
    const double* p = powerCurveTable[row];
    const double inv = 1 / ratioOf(row);
    double worst = 0;
    for (int j = 0; j < kGrid; ++j) {
        const double x = levelAt(low, high, j);
        worst = std::max(worst, std::fabs(20 * std::log10(evaluate(p, x) / std::pow(x, inv))));
    }
    return worst;
}

double limitOf(int row) { return powerCurveTable[row][9]; }

TEST(PowerCurveTable, FixedRowsAreExactlyAsGiven) {
    const struct {
        int row;
        double values[10];
    } cases[] = {
        {0, {0.008089369, 1.165029822, -0.319041799, 0.224483703, -0.103484717, 0.029307465, -0.004919235,
             0.000448306, -0.0000171, 5.930535366}},
        {9, {0.125437303, 1.89355926, -2.10291268, 1.712803103, -0.836935333, 0.244613268, -0.041879389,
             0.003868929, -0.000148771, 5.910248388}},
        {29, {0.349209247, 1.963191974, -2.886432008, 2.52741206, -1.277833618, 0.381017687, -0.066097775,
              0.006163635, -0.00023867, 5.90980244}},
        {98, {0.628504776, 1.484238647, -2.589532909, 2.405696759, -1.254009316, 0.380975608, -0.066932332,
              0.006298759, -0.000245593, 5.900096872}},
    };
    for (const auto& c : cases)
        for (int k = 0; k < 10; ++k) EXPECT_EQ(powerCurveTable[c.row][k], c.values[k]) << "row " << c.row << " entry " << k;
}

TEST(PowerCurveTable, LimitsLieInTheirBands) {
    for (int row = 0; row < kPowerCurveRows; ++row) {
        const double rounded = std::round(limitOf(row) * 1e4) / 1e4;  // the bands are given to four decimals
        const double low = row <= 3 ? 5.9305 : row <= 30 ? 5.9098 : 5.9001;
        const double high = row <= 3 ? 5.9305 : row <= 30 ? 5.9105 : 5.9006;
        EXPECT_GE(rounded, low - 1e-9) << "ratio " << ratioOf(row);
        EXPECT_LE(rounded, high + 1e-9) << "ratio " << ratioOf(row);
    }
}

// The three ranges of a row and the largest error a fitted row may have in each:
// tighter than the fixed rows where the curve works hardest (they hold 0.17 dB
// from 0.3 up), and within their reach nearer threshold.
struct Range {
    double low, high;  // a high of 0 means the row's limit
    double allowanceDb;
};
constexpr Range kRanges[] = {{0.0095, 0.1, 1.2}, {0.1, 0.3, 0.9}, {0.3, 0, 0.15}};

double rangeError(int row, const Range& range) {
    return maxDbError(row, range.low, range.high > 0 ? range.high : limitOf(row));
}

TEST(PowerCurveTable, FittedRowsStayWithinTheirAllowancesAndChangeSmoothlyFromRowToRow) {
    for (const Range& range : kRanges) {
        double error[kPowerCurveRows] = {};
        for (int row = 0; row < kPowerCurveRows; ++row) {
            if (isFixed(row)) continue;
            error[row] = rangeError(row, range);
            EXPECT_LE(error[row], range.allowanceDb) << "ratio " << ratioOf(row) << " from " << range.low;
        }
        // Each fitted row against the line through the nearest fitted rows on either
        // side: a row that fit badly, or was taken from a neighbour, stands out.
        for (int row = 1; row + 1 < kPowerCurveRows; ++row) {
            if (isFixed(row)) continue;
            const int below = isFixed(row - 1) ? row - 2 : row - 1;
            const int above = isFixed(row + 1) ? row + 2 : row + 1;
            if (below < 0 || isFixed(below) || above >= kPowerCurveRows || isFixed(above)) continue;
            const double t = static_cast<double>(row - below) / (above - below);
            const double expected = error[below] + t * (error[above] - error[below]);
            EXPECT_NEAR(error[row], expected, 0.025 * range.allowanceDb)
                << "ratio " << ratioOf(row) << " from " << range.low;
        }
    }
}

TEST(PowerCurveTable, FittedRowsRiseOverTheWholeRange) {
    // From just below the lowest threshold, where the knee hands over, up to the clamp at L.
    for (int row = 0; row < kPowerCurveRows; ++row) {
        if (isFixed(row)) continue;
        const double* p = powerCurveTable[row];
        double previous = evaluate(p, 0.01);
        for (int j = 1; j < kGrid; ++j) {
            const double y = evaluate(p, levelAt(0.01, limitOf(row), j));
            ASSERT_GT(y, previous) << "ratio " << ratioOf(row) << " folds back at " << levelAt(0.01, limitOf(row), j);
            previous = y;
        }
    }
}

TEST(PowerCurveTable, FittedRowsBeatTheFixedOnesJustAboveThreshold) {
    const struct {
        int fixedRow;
        int fittedRow;
    } cases[] = {{0, 1}, {0, 2}, {9, 8}, {9, 10}, {29, 28}, {29, 30}, {98, 97}, {98, 96}};
    for (const auto& c : cases) {
        EXPECT_LT(maxDbError(c.fittedRow, kLow, kBottomHigh), maxDbError(c.fixedRow, kLow, kBottomHigh))
            << "ratio " << ratioOf(c.fittedRow) << " against " << ratioOf(c.fixedRow);
    }
}

}  // namespace
