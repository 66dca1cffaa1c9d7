#pragma once
#include "biquad.h"

// Two-speed follower: the release coefficient always applies, the attack
// coefficient is added on rises, faded in over the first `blendWidth` of a step.
struct EnvelopeFollower {
    double attackCoef = 0;
    double releaseCoef = 0;
    double value = 0;
    Biquad smoother;
    double blendWidth = 0;
    double blendPoly[8] = {};

    double run(double in) {
        const double e = in - value;
        double f;
        if (e < 0) {
            f = 0;
        } else if (e > blendWidth) {
            f = e;
        } else {
            // e * S(e / blendWidth) = sum of blendPoly[k - 8] * e^(k + 1), k = 8..15
            const double e2 = e * e, e4 = e2 * e2, e8 = e4 * e4;
            double p = blendPoly[7];
            for (int k = 6; k >= 0; --k) p = p * e + blendPoly[k];
            f = p * e8 * e;
        }
        value = value + releaseCoef * e + attackCoef * f;
        return smoother.run(value);
    }
};

// The followers of two channels in two lanes. The fade-in polynomial runs only
// when a lane's step needs it, and then on zero in the lanes that do not.
struct EnvelopeLanes {
    Lanes attackCoef, releaseCoef, value, blendWidth;
    BiquadLanes smoother;
    Lanes blendPoly[8];

    EnvelopeLanes(const EnvelopeFollower& first, const EnvelopeFollower& second)
        : attackCoef(first.attackCoef, second.attackCoef), releaseCoef(first.releaseCoef, second.releaseCoef),
          value(first.value, second.value), blendWidth(first.blendWidth, second.blendWidth),
          smoother(first.smoother, second.smoother) {
        for (int k = 0; k < 8; ++k) blendPoly[k] = Lanes(first.blendPoly[k], second.blendPoly[k]);
    }

    PELTA_STEP Lanes run(Lanes in) {
        const Lanes e = in - value;
        const LaneMask full = e > blendWidth;
        // A step of exactly zero needs no fade-in either: the fade-in then gives a
        // signed zero, and the value takes the same sum with either zero (value
        // and step are never both -0). A follower resting on its input (unity gain
        // below the threshold) thus skips the polynomial.
        const LaneMask settled = (e < Lanes::both(0)) | full | (e == Lanes::both(0));
        Lanes f = select(full, e, Lanes::both(0));
        if (settled.bits() != 3) f = select(settled, f, fadeIn(select(settled, Lanes::both(0), e)));
        value = value + releaseCoef * e + attackCoef * f;
        return smoother.run(value);
    }

    Lanes fadeIn(Lanes e) const {
        const Lanes e2 = e * e, e4 = e2 * e2, e8 = e4 * e4;
        Lanes p = blendPoly[7];
        for (int k = 6; k >= 0; --k) p = p * e + blendPoly[k];
        return p * e8 * e;
    }

    void store(EnvelopeFollower& first, EnvelopeFollower& second) const {
        first.value = value.first();
        second.value = value.second();
        smoother.store(first.smoother, second.smoother);
    }
};

// Frequencies as fractions of the follower's rate. Without the alpha flag the
// smoother sits at the faster of attack and release; with it, at `smootherX`.
EnvelopeFollower designEnvelope(bool alpha, double attackX, double releaseX, double smootherX);

// Coefficients, smoother coefficients and the fade-in of `fresh` into `live`;
// `value` and the smoother's history stay.
void copyEnvelopeDesign(EnvelopeFollower& live, const EnvelopeFollower& fresh);
