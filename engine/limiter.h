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

// The limiters of two channels in two lanes. While both rest (unity gain, no
// hold) a step that does not trigger only decays the activity meters, which are
// held here; every other step is the scalar step on each record, which then
// holds the state. Stored back by store(), which must run before the records are
// read elsewhere.
struct LimiterLanes {
    Limiter& first;
    Limiter& second;
    Lanes ceiling, activityDecay, activity;
    bool resting;

    LimiterLanes(Limiter& a, Limiter& b)
        : first(a), second(b), ceiling(a.limitCeiling, b.limitCeiling),
          activityDecay(a.activityDecay, b.activityDecay) {
        settle();
    }

    PELTA_STEP Lanes run(Lanes level, Lanes s) {
        if (resting) {
            const Lanes size = magnitude(s);
            const Lanes peak = select(size > level, size, level);
            // At unity gain a level above the ceiling triggers; below it the step
            // is the relax, which leaves a unity gain at exactly 1.
            if ((peak > ceiling).bits() == 0) {
                activity = activity - activity * activityDecay;
                return s;
            }
        }
        return limit(level, s);
    }

    PELTA_STEP void relax() {
        if (resting) {
            activity = activity - activity * activityDecay;
            return;
        }
        first.relax();
        second.relax();
        settle();
    }

    // The stereo link after each frame: both take the smaller gain.
    void link() {
        if (resting) return;
        const double g = first.gain < second.gain ? first.gain : second.gain;
        first.gain = g;
        second.gain = g;
        settle();
    }

    void store() {
        if (!resting) return;
        first.activity.store(activity.first());
        second.activity.store(activity.second());
    }

private:
    // The scalar step of each limiter; out of line, since it is the rare one.
    Lanes limit(Lanes level, Lanes s);

    void settle() {
        resting = first.gain == 1 && second.gain == 1 && first.holdCount == 0 && second.holdCount == 0;
        if (resting) activity = Lanes(first.activity.load(), second.activity.load());
    }
};

// The state at construction: unity gain, no timing yet, smoother at 0.1 settled on 1.
void initLimiter(Limiter& limiter);
// One-pole rates, smoother and hold for a limiter running at `rate` Hz.
void configureLimiterTiming(Limiter& limiter, double rate);
