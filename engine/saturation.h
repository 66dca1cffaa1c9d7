#pragma once
#include "relaxed.h"

constexpr double kSaturationLow = -1.927384823613229;
constexpr double kSaturationHigh = 1.925547073273503;

// The saturation curve on y / drive, clamped to the range where the polynomial
// is meant to be used, scaled back by drive. A clamp latches `clipped`.
inline double applySaturation(double drive, Relaxed<bool>& clipped, double y) {
    double s = y / drive;
    if (s < kSaturationLow) {
        s = kSaturationLow;
        clipped.store(true);
    } else if (s > kSaturationHigh) {
        s = kSaturationHigh;
        clipped.store(true);
    }
    double p = -0.001614452827801;
    p = p * s + 0.011322488095808;
    p = p * s + 0.019456557521838;
    p = p * s - 0.076851680685586;
    p = p * s - 0.076851680685586;
    p = p * s - 0.048182108389193;
    p = p * s + 0.051012188210767;
    p = p * s + 1.043653138515045;
    return drive * (p * s);
}
