#pragma once
#include "biquad.h"

// The mid-scoop equaliser: a low shelf and three peaks in series, then a gain.
template <typename S>
struct ScoopEqOf {
    BiquadOf<S> lowShelf, peak1, peak2, peak3;
    S outputGain = 1;

    PELTA_STEP S run(S in) { return peak3.run(peak2.run(peak1.run(lowShelf.run(in)))) * outputGain; }

    template <typename V, typename... E>
    static void fields(V& v, E&... e) {
        v.unit(e.lowShelf...);
        v.unit(e.peak1...);
        v.unit(e.peak2...);
        v.unit(e.peak3...);
        v.coefficient(e.outputGain...);
    }
};
using ScoopEq = ScoopEqOf<double>;

struct ScoopBand {
    double x;      // frequency, fraction of the rate
    double shape;  // the shelf's Q, or a peak's inverse bandwidth (1/octaves)
    double gain;   // linear
};

ScoopEq designScoopEq(const ScoopBand& shelf, const ScoopBand& peak1, const ScoopBand& peak2,
                      const ScoopBand& peak3, double outputGain);
inline void copyScoopCoefficients(ScoopEq& live, const ScoopEq& fresh) { copyUnitDesign(live, fresh); }
inline void clearHistory(ScoopEq& eq) { restUnit(eq, 0); }
