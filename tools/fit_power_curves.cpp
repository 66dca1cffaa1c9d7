// Writes engine/power_curve_table.cpp: the degree-8 fits of x^(1/r) that the
// gain curve evaluates by Horner's rule, one row per ratio r = 1.1 + 0.1 * row.
//
// Four rows are fixed reference fits and are copied digit for digit. Every other
// row is the weighted minimax fit of the relative error p/x^(1/r) - 1 (the curve
// is heard in dB) over [0.0095, L]: the polynomial whose largest error, measured
// in each of three ranges against that range's allowance, is smallest. The
// allowances (kRanges) are 0.15 dB from x = 0.3 up to L, 0.9 dB from 0.1 to 0.3
// and 1.2 dB below, so the top range weighs eight times as much as the bottom.
// Why: the fixed rows are tight where the curve works hardest, at levels from
// about -10 dB up where every threshold has the gain falling furthest and where
// loud material lives, and loose only near the lowest thresholds. An unweighted
// minimax spreads one equal ripple of 0.2-0.7 dB over the whole range, which is
// heard as bumps in the upper curve; weighted, each fitted row is at least as
// accurate as the fixed ones in every range.
//
// The fit is also held to a slope of at least kMinSlope times that of x^(1/r),
// so the curve never folds back. That bound binds only near L, far above full
// scale; a firmer one there would cost accuracy everywhere below.
//
// This is the fit that Lawson's reweighted least squares converges to; here it
// is found exactly, as a linear programme in the coefficients, solved by simplex
// exchange steps on its dual (without the slope rows, the Remez exchange). The
// work is in long double on a Chebyshev basis of [0, L]; the result is scaled to
// level the weighted error in dB, converted to powers of x, rounded to double
// and checked in double exactly as the engine evaluates it.
//
// Usage: fit_power_curves <output.cpp>   (prints each row's errors to stdout and
// exits with 1 if a fitted row exceeds an allowance)

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 99;
constexpr int kCoefs = 9;      // p0..p8
constexpr int kUnknowns = 10;  // the coefficients and the error level

// The ranges of the fit, from the bottom up, and the largest error each may
// have. The bottom one starts a little below 1.05 x the lowest threshold
// (-40 dB), where the curve first reads a row.
struct Range {
    long double from;
    long double allowanceDb;
};
constexpr Range kRanges[] = {{0.0095L, 1.2L}, {0.1L, 0.9L}, {0.3L, 0.15L}};
constexpr int kRangeCount = 3;
constexpr long double kFitLow = kRanges[0].from;
constexpr long double kMinSlope = 0.15L;
constexpr int kFitGrid = 4000;
constexpr int kMaxSteps = 5000;
constexpr int kCheckGrid = 20000;

int rangeOf(long double x) {
    int range = 0;
    while (range + 1 < kRangeCount && x >= kRanges[range + 1].from) ++range;
    return range;
}

// An error counts in proportion to how little its range allows.
long double weightAt(long double x) { return kRanges[0].allowanceDb / kRanges[rangeOf(x)].allowanceDb; }

struct FixedRow {
    int row;
    const char* values[10];
};

const FixedRow kFixedRows[] = {
    {0, {"0.008089369", "1.165029822", "-0.319041799", "0.224483703", "-0.103484717", "0.029307465",
         "-0.004919235", "0.000448306", "-0.0000171", "5.930535366"}},
    {9, {"0.125437303", "1.89355926", "-2.10291268", "1.712803103", "-0.836935333", "0.244613268",
         "-0.041879389", "0.003868929", "-0.000148771", "5.910248388"}},
    {29, {"0.349209247", "1.963191974", "-2.886432008", "2.52741206", "-1.277833618", "0.381017687",
          "-0.066097775", "0.006163635", "-0.00023867", "5.90980244"}},
    {98, {"0.628504776", "1.484238647", "-2.589532909", "2.405696759", "-1.254009316", "0.380975608",
          "-0.066932332", "0.006298759", "-0.000245593", "5.900096872"}},
};

using Row = std::array<double, 10>;
using Vec = std::array<long double, kUnknowns>;
using Mat = std::array<Vec, kUnknowns>;

const FixedRow* fixedRow(int row) {
    for (const FixedRow& f : kFixedRows)
        if (f.row == row) return &f;
    return nullptr;
}

double fixedValue(int row, int k) { return std::strtod(fixedRow(row)->values[k], nullptr); }

long double ratioOf(int row) { return (11 + row) / 10.0L; }

// Upper limits by band: ratios 1.1-1.4 share the 1.1 row's limit; 1.5-4.1 lie on
// the line through the 2.0 and 4.0 rows; 4.2-10.9 run straight from 5.9006 down
// to the 10.9 row's limit. Rounded to nine decimals like the fixed rows.
std::string limitText(int row) {
    double limit;
    if (row <= 3) {
        limit = fixedValue(0, 9);
    } else if (row <= 30) {
        limit = fixedValue(9, 9) + (fixedValue(29, 9) - fixedValue(9, 9)) * (row - 9) / 20.0;
    } else {
        limit = 5.9006 + (fixedValue(98, 9) - 5.9006) * (row - 31) / 67.0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9f", limit);
    return buf;
}

// Solves m x = r by Gaussian elimination with partial pivoting.
Vec solve(Mat m, Vec r) {
    for (int c = 0; c < kUnknowns; ++c) {
        int p = c;
        for (int i = c + 1; i < kUnknowns; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[p][c])) p = i;
        std::swap(m[c], m[p]);
        std::swap(r[c], r[p]);
        for (int i = c + 1; i < kUnknowns; ++i) {
            const long double f = m[i][c] / m[c][c];
            for (int j = c; j < kUnknowns; ++j) m[i][j] -= f * m[c][j];
            r[i] -= f * r[c];
        }
    }
    for (int c = kUnknowns - 1; c >= 0; --c) {
        for (int j = c + 1; j < kUnknowns; ++j) r[c] -= m[c][j] * r[j];
        r[c] /= m[c][c];
    }
    return r;
}

Mat transposed(const Mat& m) {
    Mat t{};
    for (int i = 0; i < kUnknowns; ++i)
        for (int j = 0; j < kUnknowns; ++j) t[i][j] = m[j][i];
    return t;
}

// Finds z = (c0..c8, E) minimising E subject to a_j . z >= b_j for every
// constraint row, where the rows say, at each grid point with weight w,
// w (p/f - 1) <= E, w (1 - p/f) <= E and p' >= kMinSlope f'. Returns the
// Chebyshev coefficients.
std::array<long double, kCoefs> fitChebyshev(long double ratio, long double limit) {
    std::vector<Vec> a;
    std::vector<long double> b;
    for (int j = 0; j < kFitGrid; ++j) {
        const long double x = kFitLow * std::pow(limit / kFitLow, static_cast<long double>(j) / (kFitGrid - 1));
        const long double f = std::pow(x, 1 / ratio);
        const long double t = 2 * x / limit - 1;
        std::array<long double, kCoefs> value{}, slope{};  // T_k(t) and dT_k/dt
        value[0] = 1;
        value[1] = t;
        slope[1] = 1;
        for (int k = 2; k < kCoefs; ++k) {
            value[k] = 2 * t * value[k - 1] - value[k - 2];
            slope[k] = 2 * value[k - 1] + 2 * t * slope[k - 1] - slope[k - 2];
        }
        const long double w = weightAt(x);
        Vec below{}, above{}, rising{};
        for (int k = 0; k < kCoefs; ++k) {
            below[k] = -w * value[k] / f;
            above[k] = w * value[k] / f;
            rising[k] = slope[k] * (2 / limit) * ratio * x / f;  // p' / f'
        }
        below[kCoefs] = 1;
        above[kCoefs] = 1;
        a.push_back(below);
        b.push_back(-w);
        a.push_back(above);
        b.push_back(w);
        a.push_back(rising);
        b.push_back(kMinSlope);
    }

    // Start from error rows of alternating sign at spread-out points: a
    // levelled reference whose dual weights are all positive.
    std::array<int, kUnknowns> basis{};
    for (int i = 0; i < kUnknowns; ++i) basis[i] = 3 * (i * (kFitGrid - 1) / (kUnknowns - 1)) + i % 2;
    Vec objective{};
    objective[kCoefs] = 1;

    for (int step = 0; step < kMaxSteps; ++step) {
        Mat rows{};
        Vec rhs{};
        for (int i = 0; i < kUnknowns; ++i) {
            rows[i] = a[basis[i]];
            rhs[i] = b[basis[i]];
        }
        const Vec z = solve(rows, rhs);
        const Vec weights = solve(transposed(rows), objective);

        int enter = -1;
        long double worst = 1e-15L;
        for (std::size_t j = 0; j < a.size(); ++j) {
            long double s = 0;
            for (int k = 0; k < kUnknowns; ++k) s += a[j][k] * z[k];
            if (b[j] - s > worst) {
                worst = b[j] - s;
                enter = static_cast<int>(j);
            }
        }
        if (enter < 0) {
            std::array<long double, kCoefs> cheb{};
            std::copy(z.begin(), z.begin() + kCoefs, cheb.begin());
            return cheb;
        }

        const Vec direction = solve(transposed(rows), a[enter]);
        int leave = -1;
        long double bound = 0;
        for (int i = 0; i < kUnknowns; ++i) {
            if (direction[i] <= 1e-18L) continue;
            const long double q = weights[i] / direction[i];
            if (leave < 0 || q < bound) {
                bound = q;
                leave = i;
            }
        }
        if (leave < 0) break;
        basis[leave] = enter;
    }
    std::fprintf(stderr, "no fit found for ratio %.1f\n", static_cast<double>(ratio));
    std::exit(1);
}

// Powers of x of sum c_k T_k(2x/L - 1), scaled by the constant that minimises
// the largest weighted error in dB on the grid (the fit levels relative error,
// which is a little lopsided in dB).
std::array<double, kCoefs> toPowers(const std::array<long double, kCoefs>& cheb, long double ratio,
                                    long double limit) {
    std::vector<long double> logRatio, weight;
    for (int j = 0; j < kFitGrid; ++j) {
        const long double x = kFitLow * std::pow(limit / kFitLow, static_cast<long double>(j) / (kFitGrid - 1));
        const long double t = 2 * x / limit - 1;
        long double previous = 1, current = t, p = cheb[0] + cheb[1] * t;
        for (int k = 2; k < kCoefs; ++k) {
            const long double next = 2 * t * current - previous;
            p += cheb[k] * next;
            previous = current;
            current = next;
        }
        logRatio.push_back(std::log(p / std::pow(x, 1 / ratio)));
        weight.push_back(weightAt(x));
    }
    // The worst weighted |log error| is convex in the log of the scale: ternary search.
    auto worstAt = [&](long double shift) {
        long double worst = 0;
        for (std::size_t j = 0; j < logRatio.size(); ++j)
            worst = std::max(worst, weight[j] * std::fabs(logRatio[j] + shift));
        return worst;
    };
    long double lo = -0.5L, hi = 0.5L;
    for (int step = 0; step < 200; ++step) {
        const long double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (worstAt(m1) < worstAt(m2))
            hi = m2;
        else
            lo = m1;
    }
    const long double balance = std::exp((lo + hi) / 2);

    std::array<std::array<long double, kCoefs>, kCoefs> t{};  // T_k in powers of x
    t[0][0] = 1;
    t[1][0] = -1;
    t[1][1] = 2 / limit;
    for (int k = 2; k < kCoefs; ++k) {
        for (int m = 0; m < kCoefs; ++m) {
            t[k][m] = -2 * t[k - 1][m] - t[k - 2][m];
            if (m > 0) t[k][m] += 4 / limit * t[k - 1][m - 1];
        }
    }
    std::array<double, kCoefs> powers{};
    for (int m = 0; m < kCoefs; ++m) {
        long double s = 0;
        for (int k = 0; k < kCoefs; ++k) s += cheb[k] * t[k][m];
        powers[m] = static_cast<double>(balance * s);
    }
    return powers;
}

struct Errors {
    double rangeDb[kRangeCount];  // max |dB error| in each range
    double minSlope;              // smallest p' over [kFitLow, L]
};

Errors measure(const Row& r, int row) {
    const double inv = 1 / static_cast<double>(ratioOf(row));
    const double low = static_cast<double>(kFitLow);
    Errors out{{0, 0, 0}, INFINITY};
    for (int j = 0; j < kCheckGrid; ++j) {
        const double x = low * std::pow(r[9] / low, static_cast<double>(j) / (kCheckGrid - 1));
        double y = r[8], d = 8 * r[8];
        for (int k = 7; k >= 0; --k) y = y * x + r[k];
        for (int k = 7; k >= 1; --k) d = d * x + k * r[k];
        double& worst = out.rangeDb[rangeOf(x)];
        worst = std::max(worst, std::fabs(20 * std::log10(y / std::pow(x, inv))));
        out.minSlope = std::min(out.minSlope, d);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }

    std::vector<Row> table(kRows);
    std::vector<std::string> text(kRows);
    for (int row = 0; row < kRows; ++row) {
        if (const FixedRow* f = fixedRow(row)) {
            for (int k = 0; k < 10; ++k) {
                table[row][k] = fixedValue(row, k);
                text[row] += std::string(k ? ", " : "") + f->values[k];
            }
            continue;
        }
        const std::string limit = limitText(row);
        table[row][9] = std::strtod(limit.c_str(), nullptr);
        const auto powers = toPowers(fitChebyshev(ratioOf(row), table[row][9]), ratioOf(row), table[row][9]);
        for (int k = 0; k < kCoefs; ++k) {
            table[row][k] = powers[k];
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.17g, ", powers[k]);
            text[row] += buf;
        }
        text[row] += limit;
    }

    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/fit_power_curves.cpp; regenerate rather than edit.\n"
                 "// Rows 0, 9, 29 and 98 (ratios 1.1, 2.0, 4.0, 10.9) are fixed reference fits,\n"
                 "// copied as given. The other rows are weighted minimax fits of x^(1/r) in\n"
                 "// relative error over [0.0095, L], with a rising slope: within 0.15 dB for\n"
                 "// x >= 0.3, 0.9 dB for 0.1 <= x < 0.3 and 1.2 dB below.\n"
                 "#include \"power_curve_table.h\"\n"
                 "\n"
                 "const double powerCurveTable[kPowerCurveRows][10] = {\n");
    for (int row = 0; row < kRows; ++row) {
        std::fprintf(out, "    {%s},  // %.1f%s\n", text[row].c_str(), static_cast<double>(ratioOf(row)),
                     fixedRow(row) ? " (fixed)" : "");
    }
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }

    std::printf("max |dB error| against x^(1/r) over [0.0095, 0.1), [0.1, 0.3), [0.3, L]; smallest slope\n");
    double worst[kRangeCount] = {0, 0, 0}, minSlope = INFINITY;
    bool withinAllowances = true;
    for (int row = 0; row < kRows; ++row) {
        const Errors e = measure(table[row], row);
        std::printf("ratio %4.1f%s: %.4f  %.4f  %.4f dB, slope %.4f\n", static_cast<double>(ratioOf(row)),
                    fixedRow(row) ? " (fixed)" : "        ", e.rangeDb[0], e.rangeDb[1], e.rangeDb[2], e.minSlope);
        if (fixedRow(row)) continue;
        for (int k = 0; k < kRangeCount; ++k) {
            worst[k] = std::max(worst[k], e.rangeDb[k]);
            if (e.rangeDb[k] > static_cast<double>(kRanges[k].allowanceDb)) withinAllowances = false;
        }
        minSlope = std::min(minSlope, e.minSlope);
    }
    std::printf("fitted rows, worst: %.4f  %.4f  %.4f dB, slope %.4f\n", worst[0], worst[1], worst[2], minSlope);
    if (!withinAllowances) {
        std::fprintf(stderr, "a fitted row exceeds its allowance\n");
        return 1;
    }
    return 0;
}
