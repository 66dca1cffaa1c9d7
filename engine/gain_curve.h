#pragma once
#include <cstdint>

#include "lanes.h"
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

// A ratio above 10.9, by more than float precision, means infinite.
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

// The curves of two channels in two lanes, read once per run of samples. The knee
// and the power law are each evaluated only when a lane needs them; a lane at
// unity gain divides by 1 instead of by its level.
struct GainCurveLanes {
    Relaxed<bool>* firstOverRange;  // where each lane latches its clip indicator
    Relaxed<bool>* secondOverRange;
    LaneMask unity;     // slope exactly 1
    LaneMask powerLaw;  // slope above 0
    Lanes threshold, scale, kneeStart, kneeEnd, kneeCubic, kneeQuartic, limit;
    Lanes poly[9];

    GainCurveLanes(GainCurve& first, GainCurve& second)
        : firstOverRange(&first.overRange), secondOverRange(&second.overRange),
          unity(Lanes(first.slope, second.slope) == Lanes::both(1)),
          powerLaw(Lanes(first.slope, second.slope) > Lanes::both(0)),
          threshold(first.threshold, second.threshold), scale(first.scale, second.scale),
          kneeStart(first.kneeStart, second.kneeStart), kneeEnd(first.kneeEnd, second.kneeEnd),
          kneeCubic(first.kneeCubic, second.kneeCubic), kneeQuartic(first.kneeQuartic, second.kneeQuartic) {
        const double* p0 = powerCurveTable[first.row];
        const double* p1 = powerCurveTable[second.row];
        for (int k = 0; k < 9; ++k) poly[k] = Lanes(p0[k], p1[k]);
        limit = Lanes(p0[9], p1[9]);
    }

    PELTA_STEP Lanes staticGain(Lanes v) {
        const LaneMask one = unity | (v < kneeStart);
        const int oneBits = one.bits();
        if (oneBits == 3) return Lanes::both(1);
        const Lanes level = select(one, Lanes::both(1), v);
        const LaneMask knee = level < kneeEnd;
        const int kneeBits = knee.bits() & ~oneBits;
        const int curveBits = ~(knee.bits() | oneBits) & 3;
        Lanes kneeOut = Lanes::both(0), curveOut = Lanes::both(0);
        if (kneeBits != 0) {
            const Lanes v3 = level * level * level;
            kneeOut = level + kneeCubic * v3 + kneeQuartic * v3 * level;
        }
        if (curveBits != 0) curveOut = curveLevel(level, curveBits);
        return select(one, Lanes::both(1), select(knee, kneeOut, curveOut) / level);
    }

    // curveLevel for the lanes in `lanesInUse` (bit 0 first, bit 1 second).
    PELTA_STEP Lanes curveLevel(Lanes x, int lanesInUse) {
        const LaneMask over = x > limit;
        const int overBits = over.bits() & powerLaw.bits() & lanesInUse;
        if (overBits & 1) firstOverRange->store(true);
        if (overBits & 2) secondOverRange->store(true);
        x = select(over, limit, x);
        Lanes y = poly[8];
        for (int k = 7; k >= 0; --k) y = y * x + poly[k];
        return select(powerLaw, scale * y, threshold);
    }
};
