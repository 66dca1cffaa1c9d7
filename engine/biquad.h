#pragma once
#include "lanes.h"
#include "unit_fields.h"

// Second-order sections and their designs. Every design takes its frequency as a
// fraction of the rate the section runs at (cycles per sample).

// Direct Form I. Feedback coefficients are stored negated, so run() only adds.
// Written once on its sample type: a double for one channel, lanes for several.
template <typename S>
struct BiquadOf {
    S b0 = 0, b1 = 0, b2 = 0;
    S fa1 = 0, fa2 = 0;
    S x0 = 0, x1 = 0, x2 = 0;  // input history, newest first
    S y0 = 0, y1 = 0, y2 = 0;  // output history, newest first

    PELTA_STEP S run(S in) {
        x2 = x1; x1 = x0; x0 = in;
        y2 = y1; y1 = y0;
        y0 = b0 * x0 + b1 * x1 + b2 * x2 + fa1 * y1 + fa2 * y2;
        return y0;
    }

    // run() where `m` is set; elsewhere the history stays.
    PELTA_STEP S runWhere(MaskOf<S> m, S in) {
        const S y = b0 * in + b1 * x0 + b2 * x1 + fa1 * y0 + fa2 * y1;
        x2 = select(m, x1, x2);
        x1 = select(m, x0, x1);
        x0 = select(m, in, x0);
        y2 = select(m, y1, y2);
        y1 = select(m, y0, y1);
        y0 = select(m, y, y0);
        return y;
    }

    template <typename V, typename... Q>
    static void fields(V& v, Q&... q) {
        v.coefficient(q.b0...);
        v.coefficient(q.b1...);
        v.coefficient(q.b2...);
        v.coefficient(q.fa1...);
        v.coefficient(q.fa2...);
        v.history(q.x0...);
        v.history(q.x1...);
        v.history(q.x2...);
        v.history(q.y0...);
        v.history(q.y1...);
        v.history(q.y2...);
    }
};
using Biquad = BiquadOf<double>;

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
inline void copyCoefficients(Biquad& live, const Biquad& fresh) { copyUnitDesign(live, fresh); }
inline void clearHistory(Biquad& section) { restUnit(section, 0); }
// History as if the section had settled on a constant input and output of `level`.
inline void settleHistory(Biquad& section, double level) { restUnit(section, level); }

// 2*pi*x / (1 + 2*pi*x): the step of a one-pole smoother at frequency x.
double onePoleCoefficient(double x);
