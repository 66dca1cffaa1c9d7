#pragma once
#include "biquad.h"

// Two-speed follower: the release coefficient always applies, the attack
// coefficient is added on rises, faded in over the first `blendWidth` of a step.
template <typename S>
struct EnvelopeFollowerOf {
    S attackCoef = 0;
    S releaseCoef = 0;
    S value = 0;
    BiquadOf<S> smoother;
    S blendWidth = 0;
    S blendPoly[8] = {};

    PELTA_STEP S run(S in) {
        const S e = in - value;
        const MaskOf<S> full = e > blendWidth;
        // A step of exactly zero needs no fade-in either: the fade-in then gives a
        // signed zero, and the value takes the same sum with either zero (value
        // and step are never both -0). A follower resting on its input (unity gain
        // below the threshold) thus skips the polynomial.
        const MaskOf<S> settled = (e < 0.0) | full | (e == 0.0);
        S f = select(full, e, 0.0);
        if (laneBits(settled) != kAllLanes<S>) f = select(settled, f, fadeIn(select(settled, 0.0, e)));
        value = value + releaseCoef * e + attackCoef * f;
        return smoother.run(value);
    }

    // e * S(e / blendWidth) = sum of blendPoly[k - 8] * e^(k + 1), k = 8..15
    S fadeIn(S e) const {
        const S e2 = e * e, e4 = e2 * e2, e8 = e4 * e4;
        S p = blendPoly[7];
        for (int k = 6; k >= 0; --k) p = p * e + blendPoly[k];
        return p * e8 * e;
    }

    template <typename V, typename... F>
    static void fields(V& v, F&... f) {
        v.coefficient(f.attackCoef...);
        v.coefficient(f.releaseCoef...);
        v.history(f.value...);
        v.unit(f.smoother...);
        v.coefficient(f.blendWidth...);
        v.coefficient(f.blendPoly...);
    }
};
using EnvelopeFollower = EnvelopeFollowerOf<double>;

// Frequencies as fractions of the follower's rate. Without the alpha flag the
// smoother sits at the faster of attack and release; with it, at `smootherX`.
EnvelopeFollower designEnvelope(bool alpha, double attackX, double releaseX, double smootherX);

// Coefficients, smoother coefficients and the fade-in of `fresh` into `live`;
// `value` and the smoother's history stay.
inline void copyEnvelopeDesign(EnvelopeFollower& live, const EnvelopeFollower& fresh) {
    copyUnitDesign(live, fresh);
}
