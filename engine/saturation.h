#pragma once
#include "lanes.h"
#include "relaxed.h"

constexpr double kSaturationLow = -1.927384823613229;
constexpr double kSaturationHigh = 1.925547073273503;

// The saturation curve on y / drive, clamped to the range where the polynomial
// is meant to be used, scaled back by drive. A clamp latches `clipped`.
template <typename S>
PELTA_STEP S applySaturation(S drive, FlagOf<S>& clipped, S y) {
    S s = y / drive;
    const MaskOf<S> low = s < kSaturationLow;
    const MaskOf<S> high = s > kSaturationHigh;
    const int clamped = laneBits(low | high);
    if (clamped != 0) {
        latch(clipped, clamped);
        s = select(low, kSaturationLow, select(high, kSaturationHigh, s));
    }
    S p = -0.001614452827801;
    p = p * s + 0.011322488095808;
    p = p * s + 0.019456557521838;
    p = p * s - 0.076851680685586;
    p = p * s - 0.076851680685586;
    p = p * s - 0.048182108389193;
    p = p * s + 0.051012188210767;
    p = p * s + 1.043653138515045;
    return drive * (p * s);
}
