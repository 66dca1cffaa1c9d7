#pragma once
#include <cstdint>

#include "power_curve_table.h"
#include "relaxed.h"

// The static compression curve: unity below kneeStart, a quartic knee up to
// kneeEnd, then the power law of the ratio from powerCurveTable.
struct GainCurve {
    double threshold = 1;
    double slope = 1;  // 1/ratio; 0 for an infinite ratio
    double scale = 1;
    int32_t row = 0;
    double kneeStart = 0;
    double kneeEnd = 0;
    double kneeCubic = 0;
    double kneeQuartic = 0;
    Relaxed<bool> overRange{false};  // a clip indicator, cleared by the editor
};

// A ratio above 10.9 means infinite.
GainCurve designCurve(double threshold, double knee, double ratio);
// Copies everything but the latched overRange flag.
void copyCurveDesign(GainCurve& live, const GainCurve& fresh);

inline double curveLevel(GainCurve& c, double x) {
    if (!(c.slope > 0)) return c.threshold;
    const double* p = powerCurveTable[c.row];
    if (x > p[9]) {
        c.overRange.store(true);
        x = p[9];
    }
    double y = p[8];
    for (int k = 7; k >= 0; --k) y = y * x + p[k];
    return c.scale * y;
}

inline double staticGain(GainCurve& c, double v) {
    if (c.slope == 1 || v < c.kneeStart) return 1;
    if (v < c.kneeEnd) {
        const double v3 = v * v * v;
        return (v + c.kneeCubic * v3 + c.kneeQuartic * v3 * v) / v;
    }
    return curveLevel(c, v) / v;
}
