#include "envelope_follower.h"

#include <algorithm>
#include <cmath>

namespace {
// Coefficients of the order-15 smoothstep for the powers 8..15.
constexpr double kSmoothstep[8] = {6435, -40040, 108108, -163800, 150150, -83160, 25740, -3432};
constexpr double kBlendWidth = 0.025;
// Above this a Bessel section's poles leave the unit circle.
constexpr double kMaxSmootherX = 0.49;
}  // namespace

EnvelopeFollower designEnvelope(bool alpha, double attackX, double releaseX, double smootherX) {
    const double x = alpha ? smootherX : std::max(attackX, releaseX);
    EnvelopeFollower f;
    f.smoother = designBesselLowPass(std::min(x, kMaxSmootherX));
    f.attackCoef = onePoleCoefficient(attackX);
    f.releaseCoef = onePoleCoefficient(releaseX);
    f.value = 0;
    f.blendWidth = kBlendWidth;
    for (int k = 8; k <= 15; ++k) f.blendPoly[k - 8] = kSmoothstep[k - 8] / std::pow(kBlendWidth, k);
    return f;
}
