// Writes engine/power_curve_table.cpp: the degree-8 fits of x^(1/r) that the
// gain curve evaluates by Horner's rule, one row per ratio r = 1.1 + 0.1 * row.
//
// Four rows are fixed reference fits and are copied digit for digit. Every
// other row is the polynomial with the smallest maximum relative error (the
// curve is heard in dB) over [kFitLow, L], on a dense log-spaced grid, subject
// to a slope of at least kMinSlope times that of x^(1/r) so the gain curve never
// folds back. That is a linear programme in the coefficients; it is solved by
// simplex exchange steps on its dual, which without the slope rows is the Remez
// exchange. The work is in long double on a Chebyshev basis of [0, L]; the
// result is converted to powers of x, rounded to double and checked in double
// exactly as the engine evaluates it.
//
// Usage: fit_power_curves <output.cpp>   (prints an error summary to stdout)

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

// The curve reads a row from 1.05 x the lowest threshold (-40 dB) upward and
// also at levels just around that threshold; fit a little below it for margin.
constexpr long double kFitLow = 0.0095L;
constexpr long double kMinSlope = 0.25L;
constexpr int kFitGrid = 4000;
constexpr int kMaxSteps = 5000;

constexpr double kCheckLow = 0.0105;
constexpr double kBottomHigh = 0.05;  // where the fixed rows are worst
constexpr int kCheckGrid = 20000;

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
// constraint row, where the rows say, at each grid point, p/f - 1 <= E,
// 1 - p/f <= E and p' >= kMinSlope f'. Returns the Chebyshev coefficients.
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
        Vec below{}, above{}, rising{};
        for (int k = 0; k < kCoefs; ++k) {
            below[k] = -value[k] / f;
            above[k] = value[k] / f;
            rising[k] = slope[k] * (2 / limit) * ratio * x / f;  // p' / f'
        }
        below[kCoefs] = 1;
        above[kCoefs] = 1;
        a.push_back(below);
        b.push_back(-1);
        a.push_back(above);
        b.push_back(1);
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

// Powers of x of sum c_k T_k(2x/L - 1), scaled so that the largest and the
// smallest ratio to x^(1/r) on the grid are reciprocal (equal ripple in dB).
std::array<double, kCoefs> toPowers(const std::array<long double, kCoefs>& cheb, long double ratio,
                                    long double limit) {
    long double high = 0, low = INFINITY;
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
        const long double q = p / std::pow(x, 1 / ratio);
        high = std::max(high, q);
        low = std::min(low, q);
    }
    const long double balance = 1 / std::sqrt(high * low);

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
    double worst;     // max |dB error| over [kCheckLow, L]
    double bottom;    // max |dB error| over [kCheckLow, kBottomHigh]
    double minSlope;  // smallest p' over [kCheckLow, L]
};

Errors measure(const Row& r, int row) {
    const double inv = 1 / static_cast<double>(ratioOf(row));
    Errors out{0, 0, INFINITY};
    for (int j = 0; j < kCheckGrid; ++j) {
        const double x = kCheckLow * std::pow(r[9] / kCheckLow, static_cast<double>(j) / (kCheckGrid - 1));
        double y = r[8], d = 8 * r[8];
        for (int k = 7; k >= 0; --k) y = y * x + r[k];
        for (int k = 7; k >= 1; --k) d = d * x + k * r[k];
        const double db = std::fabs(20 * std::log10(y / std::pow(x, inv)));
        out.worst = std::max(out.worst, db);
        if (x <= kBottomHigh) out.bottom = std::max(out.bottom, db);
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
                 "// copied as given. The other rows are minimax fits of x^(1/r) in relative\n"
                 "// error over [0.0095, L] with a rising slope.\n"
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

    std::printf("max |dB error| over [%g, L] and over [%g, %g]; smallest slope over [%g, L]\n", kCheckLow,
                kCheckLow, kBottomHigh, kCheckLow);
    double worst = 0, worstBottom = 0, minSlope = INFINITY;
    int worstRow = 0;
    for (int row = 0; row < kRows; ++row) {
        const Errors e = measure(table[row], row);
        if (fixedRow(row)) {
            std::printf("fixed ratio %4.1f: %.4f dB, bottom %.4f dB, slope %.4f\n",
                        static_cast<double>(ratioOf(row)), e.worst, e.bottom, e.minSlope);
            continue;
        }
        if (e.worst > worst) {
            worst = e.worst;
            worstRow = row;
        }
        worstBottom = std::max(worstBottom, e.bottom);
        minSlope = std::min(minSlope, e.minSlope);
    }
    std::printf("fitted rows: worst %.4f dB (ratio %.1f), bottom %.4f dB, slope %.4f\n", worst,
                static_cast<double>(ratioOf(worstRow)), worstBottom, minSlope);
    return 0;
}
