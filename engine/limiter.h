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

// The limiters of two channels in two lanes, their whole state held here for a
// run of steps and stored back by store(). Each lane takes every branch of the
// scalar step and keeps the one its own conditions pick, so it computes exactly
// what Limiter::run computes; while both rest (unity gain, no hold) a step that
// does not trigger is the relax alone.
struct LimiterLanes {
    Limiter& first;
    Limiter& second;
    Relaxed<double>* firstActivity;  // where each lane shows its activity meter
    Relaxed<double>* secondActivity;
    Lanes gain, release, holdTarget, holdCount, activity;
    BiquadLanes smoother;
    Lanes ceiling, threshold, attackCoef, releaseFast, releaseSlow, releaseAdapt, activityDecay, holdLength;

    LimiterLanes(Limiter& a, Limiter& b)
        : first(a), second(b), firstActivity(&a.activity), secondActivity(&b.activity), gain(a.gain, b.gain),
          release(a.release, b.release),
          holdTarget(a.holdTarget, b.holdTarget), holdCount(a.holdCount, b.holdCount),
          activity(a.activity.load(), b.activity.load()), smoother(a.smoother, b.smoother),
          ceiling(a.limitCeiling, b.limitCeiling), threshold(a.limitThreshold, b.limitThreshold),
          attackCoef(a.attackCoef, b.attackCoef), releaseFast(a.releaseFast, b.releaseFast),
          releaseSlow(a.releaseSlow, b.releaseSlow), releaseAdapt(a.releaseAdapt, b.releaseAdapt),
          activityDecay(a.activityDecay, b.activityDecay), holdLength(a.holdLength, b.holdLength) {}

    PELTA_STEP Lanes run(Lanes level, Lanes s) {
        const Lanes size = magnitude(s);
        level = select(size > level, size, level);
        const LaneMask unity = gain == Lanes::both(1);
        // At unity gain and without a hold, a level below the ceiling does not
        // trigger; the step is the relax, which leaves the gain at exactly 1.
        if ((unity & (holdCount == Lanes::both(0))).bits() == 3 && (level > ceiling).bits() == 0) {
            activity = decayedActivity();
            return s;
        }
        return limit(level, s);
    }

    PELTA_STEP void relax() {
        gain = relaxedGain();
        activity = decayedActivity();
    }

    // relax() in the lanes of `m` only.
    PELTA_STEP void relaxWhere(LaneMask m) {
        gain = select(m, relaxedGain(), gain);
        activity = select(m, decayedActivity(), activity);
    }

    // The stereo link after each frame: both take the smaller gain.
    void link() {
        const Lanes other = exchanged(gain);
        gain = firstInBoth(select(gain < other, gain, other));
    }

    // The activity meters alone, for the editor while a run goes on.
    void showActivity() const {
        firstActivity->store(activity.first());
        secondActivity->store(activity.second());
    }

    void store() const {
        showActivity();
        first.gain = gain.first();
        second.gain = gain.second();
        first.release = release.first();
        second.release = release.second();
        first.holdTarget = holdTarget.first();
        second.holdTarget = holdTarget.second();
        first.holdCount = static_cast<int32_t>(holdCount.first());
        second.holdCount = static_cast<int32_t>(holdCount.second());
        smoother.store(first.smoother, second.smoother);
    }

private:
    // Limiter::relax's steps toward unity and of the activity meter.
    Lanes relaxedGain() const {
        const Lanes relaxed = gain + (Lanes::both(1) - gain) * release;
        return select(relaxed > Lanes::both(0.99), Lanes::both(1), relaxed);
    }
    Lanes decayedActivity() const { return activity - activity * activityDecay; }

    // The limiting step: every branch of Limiter::run, each lane keeping its own.
    PELTA_STEP Lanes limit(Lanes level, Lanes s) {
        const LaneMask moving = gain != Lanes::both(1);
        gain = select(moving, smoother.runWhere(moving, gain), gain);
        const LaneMask atUnity = gain == Lanes::both(1);
        const LaneMask trigger = gain * level > ceiling;
        const LaneMask held = andNot(holdCount != Lanes::both(0), trigger);
        const LaneMask hot = andNot(andNot(andNot(gain * level > threshold, atUnity), held), trigger);
        const LaneMask limiting = trigger | held | hot;

        holdTarget = select(trigger, threshold / level, holdTarget);
        const Lanes attacked = gain - (gain - holdTarget) * attackCoef;
        const Lanes released = gain - (gain - holdTarget) * releaseFast;
        const Lanes relaxed = relaxedGain();
        const LaneMask jump = trigger & atUnity;
        gain = select(jump, holdTarget, select(trigger | held, attacked, select(hot, released, relaxed)));
        release = select(jump, releaseFast, select(hot, release + (releaseFast - release) * releaseAdapt, release));
        release = select(level > ceiling, release - (release - releaseSlow) * releaseAdapt, release);
        holdCount = select(trigger, holdLength, select(held, holdCount - Lanes::both(1), holdCount));
        activity = select(limiting, Lanes::both(1), decayedActivity());
        return gain * s;
    }
};

// The state at construction: unity gain, no timing yet, smoother at 0.1 settled on 1.
void initLimiter(Limiter& limiter);
// One-pole rates, smoother and hold for a limiter running at `rate` Hz.
void configureLimiterTiming(Limiter& limiter, double rate);
