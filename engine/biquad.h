#pragma once
#include "lanes.h"

// Second-order sections and their designs. Every design takes its frequency as a
// fraction of the rate the section runs at (cycles per sample).

// Direct Form I. Feedback coefficients are stored negated, so run() only adds.
struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0;
    double a0 = 0;  // the normalised leading coefficient; kept for the record, never read
    double fa1 = 0, fa2 = 0;
    double x0 = 0, x1 = 0, x2 = 0;  // input history, newest first
    double y0 = 0, y1 = 0, y2 = 0;  // output history, newest first

    double run(double in) {
        x2 = x1; x1 = x0; x0 = in;
        y2 = y1; y1 = y0;
        y0 = b0 * x0 + b1 * x1 + b2 * x2 + fa1 * y1 + fa2 * y2;
        return y0;
    }
};

// The same section of two channels run in two lanes: loaded from both records,
// run per sub-sample, stored back.
struct BiquadLanes {
    Lanes b0, b1, b2, fa1, fa2;
    Lanes x0, x1, x2, y0, y1, y2;

    BiquadLanes(const Biquad& first, const Biquad& second)
        : b0(first.b0, second.b0), b1(first.b1, second.b1), b2(first.b2, second.b2),
          fa1(first.fa1, second.fa1), fa2(first.fa2, second.fa2), x0(first.x0, second.x0),
          x1(first.x1, second.x1), x2(first.x2, second.x2), y0(first.y0, second.y0), y1(first.y1, second.y1),
          y2(first.y2, second.y2) {}

    PELTA_STEP Lanes run(Lanes in) {
        x2 = x1; x1 = x0; x0 = in;
        y2 = y1; y1 = y0;
        y0 = b0 * x0 + b1 * x1 + b2 * x2 + fa1 * y1 + fa2 * y2;
        return y0;
    }

    // run() in the lanes of `m` only; the others keep their history.
    PELTA_STEP Lanes runWhere(LaneMask m, Lanes in) {
        const Lanes y = b0 * in + b1 * x0 + b2 * x1 + fa1 * y0 + fa2 * y1;
        x2 = select(m, x1, x2);
        x1 = select(m, x0, x1);
        x0 = select(m, in, x0);
        y2 = select(m, y1, y2);
        y1 = select(m, y0, y1);
        y0 = select(m, y, y0);
        return y;
    }

    void store(Biquad& first, Biquad& second) const {
        first.x0 = x0.first(); second.x0 = x0.second();
        first.x1 = x1.first(); second.x1 = x1.second();
        first.x2 = x2.first(); second.x2 = x2.second();
        first.y0 = y0.first(); second.y0 = y0.second();
        first.y1 = y1.first(); second.y1 = y1.second();
        first.y2 = y2.first(); second.y2 = y2.second();
    }
};

constexpr double kTwoPi = 6.283185307179586;

Biquad designButterworthLowPass(double x);
Biquad designBesselLowPass(double x);
Biquad designHighPass(double x, double q);
Biquad designLowShelf(double x, double slope, double gain);
Biquad designCompensationShelf(double x, double slope, double gain);
Biquad designPeak(double x, double inverseBandwidth, double gain);

// A section that passes its input unchanged.
Biquad designIdentity();

// b0..fa2 of `fresh` into `live`; the history of `live` stays.
void copyCoefficients(Biquad& live, const Biquad& fresh);
void clearHistory(Biquad& section);
// History as if the section had settled on a constant input and output of `level`.
void settleHistory(Biquad& section, double level);

// 2*pi*x / (1 + 2*pi*x): the step of a one-pole smoother at frequency x.
double onePoleCoefficient(double x);
