#pragma once
#include "lanes.h"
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

// The same for two channels in two lanes; a clamp latches that lane's flag.
PELTA_STEP Lanes applySaturation(Lanes drive, Relaxed<bool>& firstClipped, Relaxed<bool>& secondClipped, Lanes y) {
    Lanes s = y / drive;
    const LaneMask low = s < Lanes::both(kSaturationLow);
    const LaneMask high = s > Lanes::both(kSaturationHigh);
    const int clamped = (low | high).bits();
    if (clamped != 0) {
        if (clamped & 1) firstClipped.store(true);
        if (clamped & 2) secondClipped.store(true);
        s = select(low, Lanes::both(kSaturationLow), select(high, Lanes::both(kSaturationHigh), s));
    }
    Lanes p = Lanes::both(-0.001614452827801);
    p = p * s + Lanes::both(0.011322488095808);
    p = p * s + Lanes::both(0.019456557521838);
    p = p * s - Lanes::both(0.076851680685586);
    p = p * s - Lanes::both(0.076851680685586);
    p = p * s - Lanes::both(0.048182108389193);
    p = p * s + Lanes::both(0.051012188210767);
    p = p * s + Lanes::both(1.043653138515045);
    return drive * (p * s);
}
