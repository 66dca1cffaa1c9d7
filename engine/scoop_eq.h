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

// The equalisers of two channels in two lanes.
struct ScoopLanes {
    BiquadLanes lowShelf, peak1, peak2, peak3;
    Lanes outputGain;

    ScoopLanes(const ScoopEq& first, const ScoopEq& second)
        : lowShelf(first.lowShelf, second.lowShelf), peak1(first.peak1, second.peak1),
          peak2(first.peak2, second.peak2), peak3(first.peak3, second.peak3),
          outputGain(first.outputGain, second.outputGain) {}

    PELTA_STEP Lanes run(Lanes in) { return peak3.run(peak2.run(peak1.run(lowShelf.run(in)))) * outputGain; }

    void store(ScoopEq& first, ScoopEq& second) const {
        lowShelf.store(first.lowShelf, second.lowShelf);
        peak1.store(first.peak1, second.peak1);
        peak2.store(first.peak2, second.peak2);
        peak3.store(first.peak3, second.peak3);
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
