#pragma once
#include <cstdint>

#include "lanes.h"
#include "power_curve_table.h"
#include "relaxed.h"
#include "unit_fields.h"

namespace PELTA_LANES_NS {
// The power law's coefficients and limit of each lane's table row, read once
// when the lanes are loaded.
struct CurveRowLanes {
    Lanes p[10];
};
// Found by the lane loader through the row's type.
inline void loadLane(CurveRowLanes& l, int32_t a, int32_t b) {
    for (int k = 0; k < 10; ++k) l.p[k] = Lanes(powerCurveTable[a][k], powerCurveTable[b][k]);
}
inline const Lanes* rowTerms(const CurveRowLanes& row) { return row.p; }
}  // namespace PELTA_LANES_NS
inline const double* rowTerms(int32_t row) { return powerCurveTable[row]; }

template <typename S>
struct CurveRowKind {
    using type = int32_t;
};
template <>
struct CurveRowKind<Lanes> {
    using type = CurveRowLanes;
};

// The static compression curve: unity below kneeStart, a quartic knee up to
// kneeEnd, then the power law of the ratio from powerCurveTable.
template <typename S>
struct GainCurveOf {
    S threshold = 1;
    S slope = 1;  // 1/ratio; 0 for an infinite ratio
    S scale = 1;
    typename CurveRowKind<S>::type row{};
    S kneeStart = 0;
    S kneeEnd = 0;
    S kneeCubic = 0;
    S kneeQuartic = 0;
    FlagOf<S> overRange{false};  // a clip indicator, cleared by the editor

    template <typename V, typename... C>
    static void fields(V& v, C&... c) {
        v.coefficient(c.threshold...);
        v.coefficient(c.slope...);
        v.coefficient(c.scale...);
        v.coefficient(c.row...);
        v.coefficient(c.kneeStart...);
        v.coefficient(c.kneeEnd...);
        v.coefficient(c.kneeCubic...);
        v.coefficient(c.kneeQuartic...);
        v.kept(c.overRange...);
    }
};
using GainCurve = GainCurveOf<double>;

// A ratio above 10.9, by more than float precision, means infinite.
GainCurve designCurve(double threshold, double knee, double ratio);
// Copies everything but the latched overRange flag.
inline void copyCurveDesign(GainCurve& live, const GainCurve& fresh) { copyUnitDesign(live, fresh); }

// The power law at x for the lanes of `lanesInUse` (bit 0 the first); a level
// beyond the row's limit latches overRange.
template <typename S>
PELTA_STEP S curveLevel(GainCurveOf<S>& c, S x, int lanesInUse) {
    const auto p = rowTerms(c.row);
    const MaskOf<S> powerLaw = c.slope > 0.0;
    const MaskOf<S> over = x > p[9];
    latch(c.overRange, laneBits(over) & laneBits(powerLaw) & lanesInUse);
    x = select(over, p[9], x);
    S y = p[8];
    for (int k = 7; k >= 0; --k) y = y * x + p[k];
    return select(powerLaw, c.scale * y, c.threshold);
}
inline double curveLevel(GainCurve& c, double x) { return curveLevel(c, x, 1); }

// The knee and the power law are each evaluated only when a lane needs them; a
// lane at unity gain divides by 1 instead of by its level.
template <typename S>
PELTA_STEP S staticGain(GainCurveOf<S>& c, S v) {
    const MaskOf<S> one = (c.slope == 1.0) | (v < c.kneeStart);
    const int oneBits = laneBits(one);
    if (oneBits == kAllLanes<S>) return 1.0;
    const S level = select(one, 1.0, v);
    const MaskOf<S> knee = level < c.kneeEnd;
    const int kneeBits = laneBits(knee) & ~oneBits;
    const int curveBits = ~(laneBits(knee) | oneBits) & kAllLanes<S>;
    S kneeOut = 0.0, curveOut = 0.0;
    if (kneeBits != 0) {
        const S v3 = level * level * level;
        kneeOut = level + c.kneeCubic * v3 + c.kneeQuartic * v3 * level;
    }
    if (curveBits != 0) curveOut = curveLevel(c, level, curveBits);
    return select(one, 1.0, select(knee, kneeOut, curveOut) / level);
}
