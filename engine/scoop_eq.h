#pragma once
#include "biquad.h"

// The mid-scoop equaliser: a low shelf and three peaks in series, then a gain.
struct ScoopEq {
    Biquad lowShelf, peak1, peak2, peak3;
    double outputGain = 1;

    double run(double in) {
        return peak3.run(peak2.run(peak1.run(lowShelf.run(in)))) * outputGain;
    }
};

struct ScoopBand {
    double x;      // frequency, fraction of the rate
    double shape;  // the shelf's Q, or a peak's inverse bandwidth (1/octaves)
    double gain;   // linear
};

ScoopEq designScoopEq(const ScoopBand& shelf, const ScoopBand& peak1, const ScoopBand& peak2,
                      const ScoopBand& peak3, double outputGain);
void copyScoopCoefficients(ScoopEq& live, const ScoopEq& fresh);
void clearHistory(ScoopEq& eq);
