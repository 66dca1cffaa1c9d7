#pragma once
#include <cstdint>

#include "biquad.h"
#include "lanes.h"
#include "relaxed.h"

// Look-ahead peak limiter: a trigger jumps (or pulls) the gain to
// limitThreshold / level and holds the pull for holdLength sub-samples; recovery
// toward unity adapts from releaseFast toward releaseSlow while the level stays hot.
struct Limiter {
    double gain = 1;
    double limitCeiling = 1;
    double limitThreshold = 1;
    double attackCoef = 0;
    double releaseFast = 0;
    double releaseSlow = 0;
    double release = 0;
    double releaseAdapt = 0;
    Biquad smoother;
    Relaxed<double> activity{0.0};  // 1 while limiting, decaying otherwise; a meter
    double activityDecay = 0;
    int32_t holdLength = 0;
    int32_t holdCount = 0;
    double holdTarget = 1;

    void relax() {
        gain = gain + (1 - gain) * release;
        if (gain > 0.99) gain = 1;
        const double a = activity.load();
        activity.store(a - a * activityDecay);
    }

    double run(double level, double s) {
        const double magnitude = s < 0 ? -s : s;
        if (magnitude > level) level = magnitude;
        if (gain != 1) gain = smoother.run(gain);
        if (gain * level > limitCeiling) {
            holdCount = holdLength;
            holdTarget = limitThreshold / level;
            if (gain == 1) {
                release = releaseFast;
                gain = holdTarget;
            } else {
                gain = gain - (gain - holdTarget) * attackCoef;
            }
            activity.store(1);
        } else if (holdCount != 0) {
            gain = gain - (gain - holdTarget) * attackCoef;
            holdCount = holdCount - 1;
            activity.store(1);
        } else if (gain != 1 && gain * level > limitThreshold) {
            gain = gain - (gain - holdTarget) * releaseFast;
            release = release + (releaseFast - release) * releaseAdapt;
            activity.store(1);
        } else {
            relax();
        }
        if (level > limitCeiling) release = release - (release - releaseSlow) * releaseAdapt;
        return gain * s;
    }
};

// Limiter::run of two channels' limiters in two lanes. A step in which both are
// at unity gain, neither holds and neither triggers is the relax of both, done in
// lanes; any other step runs the scalar step lane by lane.
Lanes runLimitersApart(Limiter& first, Limiter& second, Lanes level, Lanes s);

inline Lanes runLimiters(Limiter& first, Limiter& second, Lanes level, Lanes s) {
    const Lanes gain(first.gain, second.gain);
    const Lanes size = magnitude(s);
    const Lanes peak = select(size > level, size, level);
    const Lanes ceiling(first.limitCeiling, second.limitCeiling);
    if (first.holdCount != 0 || second.holdCount != 0 || (gain == Lanes::both(1)).bits() != 3 ||
        (gain * peak > ceiling).bits() != 0)
        return runLimitersApart(first, second, level, s);
    const Lanes release(first.release, second.release);
    Lanes relaxed = gain + (Lanes::both(1) - gain) * release;
    relaxed = select(relaxed > Lanes::both(0.99), Lanes::both(1), relaxed);
    first.gain = relaxed.first();
    second.gain = relaxed.second();
    const Lanes activity(first.activity.load(), second.activity.load());
    const Lanes decayed = activity - activity * Lanes(first.activityDecay, second.activityDecay);
    first.activity.store(decayed.first());
    second.activity.store(decayed.second());
    // At unity gain a level above the ceiling triggers, so release does not adapt here.
    return relaxed * s;
}

// The state at construction: unity gain, no timing yet, smoother at 0.1 settled on 1.
void initLimiter(Limiter& limiter);
// One-pole rates, smoother and hold for a limiter running at `rate` Hz.
void configureLimiterTiming(Limiter& limiter, double rate);
