#include "scoop_eq.h"

namespace {
// At and above this a peak or shelf stops being one: near half the rate it turns
// into a broadband gain, and at half the rate its coefficients are not finite.
constexpr double kMaxSectionX = 0.49;

Biquad peakOrFlat(const ScoopBand& band) {
    return band.x < kMaxSectionX ? designPeak(band.x, band.shape, band.gain) : designIdentity();
}
}  // namespace

ScoopEq designScoopEq(const ScoopBand& shelf, const ScoopBand& peak1, const ScoopBand& peak2,
                      const ScoopBand& peak3, double outputGain) {
    const double g = shelf.gain, q = shelf.shape;
    const double slope = -(g * g + 1) / (2 * g - (g * g + 1) - g / (q * q));
    ScoopEq eq;
    eq.lowShelf = shelf.x < kMaxSectionX ? designLowShelf(shelf.x, slope, g) : designIdentity();
    eq.peak1 = peakOrFlat(peak1);
    eq.peak2 = peakOrFlat(peak2);
    eq.peak3 = peakOrFlat(peak3);
    eq.outputGain = outputGain;
    return eq;
}
