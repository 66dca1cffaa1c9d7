#include "gain_curve.h"

#include <cmath>

namespace {

// Added to 10 x ratio: far above the 3e-6 by which rounding the normalized value
// to a float can move it, far below a row step of 1.
constexpr double kRowTolerance = 1e-4;

}  // namespace

GainCurve designCurve(double threshold, double knee, double ratio) {
    GainCurve c;
    c.threshold = threshold;
    c.kneeStart = 0.000001;
    c.overRange.store(false);
    // The ratio arrives through a 32-bit normalized value, so a ratio displayed as
    // "4.0" may reach us as 3.99999998 and one displayed as "10.9" as 10.9000005: a
    // ratio within float precision of a row takes that row. Between two rows the
    // lower one applies.
    if (10 * ratio <= 109 + kRowTolerance) {
        const double r = std::floor(10 * ratio + kRowTolerance) * 0.1;
        c.slope = 1 / r;
        int row = static_cast<int>(10 * r - 11);
        if (row < 0) row = 0;
        if (row > kPowerCurveRows - 1) row = kPowerCurveRows - 1;
        c.row = row;
        c.scale = threshold * std::pow(1 / threshold, c.slope);
    } else {
        c.slope = 0;
    }
    const double k = threshold * (1 - 0.95 * knee) + threshold;
    c.kneeEnd = k;
    const double b = c.slope > 0 ? curveLevel(c, k) : threshold;
    // The power law's derivative, taken at b rather than at the knee end itself.
    const double f = (c.slope > 0 && b > 0) ? c.slope * curveLevel(c, b) / b : 0;
    c.kneeCubic = -(3 * k - 4 * b + f * k) / (k * k * k);
    c.kneeQuartic = (2 * k - 3 * b + f * k) / (k * k * k * k);
    return c;
}
