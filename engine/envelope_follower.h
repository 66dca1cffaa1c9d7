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

// Frequencies as fractions of the follower's rate. Without the alpha flag the
// smoother sits at the faster of attack and release; with it, at `smootherX`.
EnvelopeFollower designEnvelope(bool alpha, double attackX, double releaseX, double smootherX);

// Coefficients, smoother coefficients and the fade-in of `fresh` into `live`;
// `value` and the smoother's history stay.
void copyEnvelopeDesign(EnvelopeFollower& live, const EnvelopeFollower& fresh);
